#include "other_page.h"
