#include "TOcrPage.h"

std::string TOcrPage::Text() const
{
    std::string text;
    int line = -1;
    for (const TOcrWord& word : Words) {
        if (line >= 0) text += word.Line == line ? ' ' : '\n';
        text += word.Text;
        line = word.Line;
    }
    if (!text.empty()) text += '\n';
    return text;
}
