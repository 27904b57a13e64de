#include "move_copy_page.h"
