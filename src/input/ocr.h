#ifndef OCR_H
#define OCR_H

#include <QString>

#include <string>

// Name of the folder beside the executable that holds the engine's language data.
extern const std::string g_tessdata_folder_name;

class Ocr
{
public:
    void Analyze(const unsigned char *image_data, int bytes_per_pixel, int bytes_per_line, int left,
                 int top, int width, int height);
    char FirstChar() const;

    static QString tessdataFolder();

    static std::string m_data_path;

private:
    std::string m_text;
};

#endif // OCR_H
