// The Windows headers as this backend uses them. The component layer has
// a method named MessageBox, which the Windows macro of that name would
// rename; every file of the backend includes Windows through this header.
#pragma once

#include <windows.h>

#undef MessageBox
