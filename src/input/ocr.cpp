#include "input/ocr.h"

#include "common/diagnostics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <tesseract/baseapi.h>

#include <malloc.h>

#include <algorithm>
#include <cctype>

const std::string g_tessdata_folder_name = "tessdata";

std::string Ocr::m_data_path;

namespace {

struct Reading
{
    std::string text;
    int confidence = 0;
};

// One engine for one image: it loads its data, reads, and is gone again.
Reading readLetters(const unsigned char *image_data, int bytes_per_pixel, int bytes_per_line,
                    int left, int top, int width, int height, Ocr::Layout layout)
{
    // The engine wants the language data folder itself; given the program's
    // path it would look for the data inside the executable and fail.
    const QByteArray data_folder = QFile::encodeName(Ocr::tessdataFolder());
    tesseract::TessBaseAPI engine;
    const int success = engine.Init(data_folder.constData(), "eng", tesseract::OEM_DEFAULT, nullptr,
                                    0, nullptr, nullptr, false);
    ASSERT(success == 0);
    // People trace small letters as often as capitals; the engine reads
    // either case best when it may answer in that case.
    engine.SetVariable("tessedit_char_whitelist",
                       "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    if (layout == Ocr::Layout::Word)
        engine.SetPageSegMode(tesseract::PSM_SINGLE_WORD);
    else if (layout == Ocr::Layout::Letter)
        engine.SetPageSegMode(tesseract::PSM_SINGLE_CHAR);

    char *text = engine.TesseractRect(image_data, bytes_per_pixel, bytes_per_line, left, top, width,
                                      height);
    Reading reading { text ? text : "", engine.MeanTextConf() };
    delete[] text;
    engine.End();
    return reading;
}

} // namespace

QString Ocr::tessdataFolder()
{
    return QFileInfo(QFile::decodeName(QByteArray::fromStdString(m_data_path))).absolutePath()
            + QDir::separator() + QString::fromStdString(g_tessdata_folder_name);
}

std::string Ocr::to_forward_slashes(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

void Ocr::Analyze(const unsigned char *image_data, int bytes_per_pixel, int bytes_per_line,
                  int left, int top, int width, int height, Layout layout)
{
    TRACE_FUNC;
    ASSERT(image_data);
    ASSERT(!m_data_path.empty() && "Must set argv[0] as the data path");
    ASSERT(width > 0 && "Assume screenshot worked");
    ASSERT(height > 0 && "Assume screenshot worked");

    const Reading reading = readLetters(image_data, bytes_per_pixel, bytes_per_line, left, top,
                                        width, height, layout);
    m_text = reading.text;
    m_confidence = reading.confidence;
    // The engine's freed heap would otherwise stay with the resident
    // launcher, tens of megabytes of it, until the next letter.
    malloc_trim(0);
}

// A small letter stands for its capital: what follows knows only capitals.
char Ocr::FirstChar() const
{
    return m_text.empty() ? ' ' : char(std::toupper(static_cast<unsigned char>(m_text.front())));
}

QString Ocr::letters() const
{
    QString letters = QString::fromStdString(m_text);
    letters.remove(QRegularExpression(QStringLiteral("[^A-Za-z]")));
    return letters;
}

int Ocr::confidence() const
{
    return m_confidence;
}
