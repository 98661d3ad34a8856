/*
 * Holds the process's single seam table, built on first call.
 */
#include "hidden_object/c2_ispy_board_seams.h"

C2ISpyBoardSeams& c2ISpyBoardSeams() {
    static C2ISpyBoardSeams seams;
    return seams;
}
