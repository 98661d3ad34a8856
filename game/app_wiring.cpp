/*
 * Holds the one wiring table, built on the first call.
 */
#include "game/app_wiring.h"

AppWiring& getAppWiring() {
    static AppWiring wiring;
    return wiring;
}
