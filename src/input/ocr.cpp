#include "input/ocr.h"

std::string Ocr::m_data_path;
