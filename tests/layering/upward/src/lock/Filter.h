#include "forms/frmLock.h"
#include "platform/Desktop.h"
