#ifndef OPTIONS_H
#define OPTIONS_H

#include <QMetaType>

// The user's preferences; a plain value that travels whole. The settings
// store keeps the one last saved; these are the defaults of a value it lacks.
struct Options
{
    bool results_show_applications = true;
    bool results_show_contacts = true;
    bool keystroke_activates_input = true;
    bool shake_activates_input = true;
    unsigned char input_key = 0x31; // Qt::Key_1
    // A tap in the chooser teaches the recognizer the letter just traced.
    bool learn_handwriting = true;
};

Q_DECLARE_METATYPE(Options)

#endif // OPTIONS_H
