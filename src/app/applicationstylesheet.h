/*
 * Gives callers the whole style sheet as one string.
 */
#ifndef APPLICATIONSTYLESHEET_H
#define APPLICATIONSTYLESHEET_H

#include <QString>

QString application_style_sheet();

#endif // APPLICATIONSTYLESHEET_H
