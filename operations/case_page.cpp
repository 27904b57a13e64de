#include "case_page.h"
