// A line store shown in a dialog's edit control.
#include "ui/line_control.h"

#include "ui/dialog.h"
#include "ui/line_store.h"

#include <string>

void ShowLinesInControl(CDialog& dialog, unsigned id, const CLineEdit& lines)
{
    if (!dialog.IsWindow())
        return;
    // The control takes "\n" line ends; one pass, however long the text.
    const std::string& source = lines.GetText();
    std::string text;
    text.reserve(source.size());
    for (std::size_t i = 0; i < source.size(); ++i)
        if (source[i] != '\r' || i + 1 == source.size() || source[i + 1] != '\n')
            text += source[i];
    dialog.SetDlgItemText(id, text);
}
