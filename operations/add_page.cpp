#include "add_page.h"
