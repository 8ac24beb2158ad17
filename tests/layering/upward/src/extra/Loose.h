#include "config/ADO.h"
