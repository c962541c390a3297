#ifndef INPUTLAYERFLAG_H
#define INPUTLAYERFLAG_H

// Set while the input layer is shown: from a way in until the user leaves it
// by its own buttons. It may be out of view meanwhile (iconified, unmapped or
// covered from outside), so it is no reason to ignore a way in. The
// controller defines it, sets it, and reads it to bring a shown layer back
// rather than open it afresh; the input layer clears it.
extern bool g_input_layer_active;

#endif // INPUTLAYERFLAG_H
