// Third header included by generated formula classes: the indicator function classes.
#pragma once
#include "formula/userformula.h"
