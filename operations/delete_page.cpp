#include "delete_page.h"
