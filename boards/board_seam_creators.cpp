/*
 * Builds the table on the first call and returns that same object afterwards.
 */
#include "boards/board_seam_creators.h"

BoardSeamCreators& boardSeamCreators() {
    static BoardSeamCreators creators;
    return creators;
}
