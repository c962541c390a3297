#ifndef OCR_H
#define OCR_H

#include <QString>

#include <string>

// Name of the folder beside the executable that holds the engine's language data.
extern const std::string g_tessdata_folder_name;

class Ocr
{
public:
    // How the engine looks for the text in a picture: on a page it finds the
    // lines and words itself and may drop ink it takes for noise; as one word
    // or one letter it reads all the ink it is given.
    enum class Layout { Page, Word, Letter };

    void Analyze(const unsigned char *image_data, int bytes_per_pixel, int bytes_per_line, int left,
                 int top, int width, int height, Layout layout = Layout::Page);
    char FirstChar() const;
    // The letters the engine read, in the case it read them.
    QString letters() const;
    // How sure the engine was of the last text, from 0 to 100.
    int confidence() const;

    // The folder of language data beside the program that m_data_path names.
    static QString tessdataFolder();
    // The program's path as the engine's data path: every backslash becomes
    // a forward slash, every other byte stays.
    static std::string to_forward_slashes(std::string path);

    // The program's own path, set once by start-up; the engine reads the
    // language data beside it.
    static std::string m_data_path;

private:
    std::string m_text;
    int m_confidence = 0;
};

#endif // OCR_H
