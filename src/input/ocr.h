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
    // The letters the engine read, in the case it read them.
    QString letters() const;
    // How sure the engine was of the last text, from 0 to 100.
    int confidence() const;

    static QString tessdataFolder();

    static std::string m_data_path;

private:
    std::string m_text;
    int m_confidence = 0;
};

#endif // OCR_H
