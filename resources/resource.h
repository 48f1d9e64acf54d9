// Resource ids of the add-in module.
#pragma once

#define IDR_ZELDADDINSERVER 102
