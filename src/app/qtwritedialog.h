#ifndef QTWRITEDIALOG_H
#define QTWRITEDIALOG_H

// Set while the input layer is on screen; shakes are ignored meanwhile.
extern bool g_input_layer_active;

#endif // QTWRITEDIALOG_H
