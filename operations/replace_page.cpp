#include "replace_page.h"
