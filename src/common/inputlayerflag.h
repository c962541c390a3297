#ifndef INPUTLAYERFLAG_H
#define INPUTLAYERFLAG_H

// Set while the input layer is on screen; shakes are ignored meanwhile. The
// controller sets it and defines it, the input layer clears it, the shake
// detector reads it: none of them needs the others to do so.
extern bool g_input_layer_active;

#endif // INPUTLAYERFLAG_H
