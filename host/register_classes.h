#pragma once

#include "web/registry.h"

// Registers the program's four classes: server module, main form, session
// module and login form, in that order. Safe to call more than once: the
// registration runs only the first time.
const web::Registry& applicationClasses();
