#include "app/qtwritedialog.h"

bool g_input_layer_active = false;
