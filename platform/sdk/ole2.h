// Subset of the Windows SDK's ole2.h for the Linux build (see README.md).
#pragma once

#include "objbase.h"
#include "oleauto.h"
