#ifndef OCR_H
#define OCR_H

#include <string>

class Ocr
{
public:
    static std::string m_data_path;
};

#endif // OCR_H
