/*
 * Shows message boxes and file dialogs, or lets an installed responder answer in their place.
 * messageBox(), openFile() and saveFile() ask the responder first and otherwise run a modal Qt
 * dialog. Without a QApplication no dialog can be made, so messageBox() prints to standard error
 * and returns a default answer, while the file functions return nullopt as if cancelled.
 * installPrompts() sends logging's boxes down the same path.
 */
#include "prompt/Prompts.h"

#include "window/MessagePump.h"
#include "window/Window.h"
#include "window/WindowQt.h"

#include "Logging.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>

namespace platform
{

namespace
{
PromptResponder* g_responder = nullptr;
bool g_installed = false;

// Gives the top-level window around the owner's widget. Without an owner, or when it has no
// widget, the active window serves, and that may be null, which leaves the dialog without a
// parent.
QWidget* ownerWidget(Window* owner)
{
    if (owner)
        if (QWidget* w = widgetOf(*owner))
            return w->window();
    return QApplication::activeWindow();
}

// The answer when nobody can be asked: Yes where the style offers it, else OK. Only the low four
// bits choose the buttons, so icon flags do not matter here.
int defaultAnswer(unsigned style)
{
    switch (style & 0xF)
    {
    case MB_YESNOCANCEL:
    case MB_YESNO:
        return IDYES;
    default:
        return IDOK;
    }
}

QFileDialog* makeDialog(const FileDialogRequest& request, Window* owner, bool save)
{
    auto* dialog = new QFileDialog(ownerWidget(owner), QString::fromUtf8(request.title.c_str()));
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : (request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    // Qt asks before overwriting unless told not to, so only the refusal has to be set.
    if (save && !request.confirmOverwrite)
        dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    QStringList filters;
    for (const auto& f : request.nameFilters)
        filters << QString::fromUtf8(f.c_str());
    if (!filters.isEmpty())
        dialog->setNameFilters(filters);
    if (!request.defaultSuffix.empty())
        dialog->setDefaultSuffix(QString::fromUtf8(request.defaultSuffix.c_str()));
    const QString initial = QString::fromUtf8(request.initialPath.c_str());
    const QFileInfo info(initial);
    if (info.isDir())
        dialog->setDirectory(initial);
    else if (!initial.isEmpty())
    {
        dialog->setDirectory(info.absolutePath());
        if (!info.fileName().contains(QLatin1Char('*')))
            dialog->selectFile(info.fileName());
    }
    return dialog;
}

std::optional<std::string> runFileDialog(const FileDialogRequest& request, Window* owner, bool save)
{
    // The cast also fails for a plain QCoreApplication, under which widgets cannot be created.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return std::nullopt;
    QFileDialog* dialog = makeDialog(request, owner, save);
    std::optional<std::string> result;
    int accepted = QDialog::Rejected;
    {
        // The inner block ends this scope before the dialog is deleted, because its callback holds
        // the raw pointer.
        ModalLoopScope running([dialog] { dialog->reject(); });
        accepted = dialog->exec();
    }
    if (accepted == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        result = dialog->selectedFiles().front().toStdString();
    delete dialog;
    return result;
}
} // namespace

int messageBox(const std::string& text, const std::string& caption, unsigned style, Window* owner)
{
    if (g_responder)
        return g_responder->messageBox(text, caption, style);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return defaultAnswer(style);
    }
    QMessageBox box(ownerWidget(owner));
    box.setWindowTitle(QString::fromUtf8(caption.c_str()));
    box.setText(QString::fromUtf8(text.c_str()));
    switch (style & 0xF0)
    {
    case 0x10:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONEXCLAMATION:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    struct Choice
    {
        QMessageBox::StandardButton button;
        int answer;
    };
    // Order matters: the first choice becomes the default button and is also the last fallback
    // when the box is closed without a button.
    std::vector<Choice> choices;
    switch (style & 0xF)
    {
    case MB_OKCANCEL:
        choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNOCANCEL:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        break;
    default:
        choices = {{QMessageBox::Ok, IDOK}};
        break;
    }
    QMessageBox::StandardButtons buttons;
    for (const auto& c : choices)
        buttons |= c.button;
    box.setStandardButtons(buttons);
    box.setDefaultButton(choices.front().button);
    int pressed = 0;
    {
        // Cancelled from outside as by its close button.
        ModalLoopScope running([&box] { box.reject(); });
        pressed = box.exec();
    }
    for (const auto& c : choices)
        if (pressed == c.button)
            return c.answer;
    // Closed without a button: Cancel where there is one, else the first.
    for (const auto& c : choices)
        if (c.answer == IDCANCEL)
            return IDCANCEL;
    // A Yes/No box closed this way answers IDNO, so closing it does not count as consent; a box
    // with OK alone answers IDOK.
    return choices.size() == 2 && choices[1].answer == IDNO ? IDNO : choices.front().answer;
}

std::optional<std::string> openFile(const FileDialogRequest& request, Window* owner)
{
    if (g_responder)
        return g_responder->openFile(request);
    return runFileDialog(request, owner, false);
}

std::optional<std::string> saveFile(const FileDialogRequest& request, Window* owner)
{
    if (g_responder)
        return g_responder->saveFile(request);
    return runFileDialog(request, owner, true);
}

// Only the pointer is kept, so the responder must outlive its installation; ScriptedPrompts puts
// the previous one back in its destructor.
void setPromptResponder(PromptResponder* responder) { g_responder = responder; }

PromptResponder* promptResponder() { return g_responder; }

void installPrompts()
{
    // ScriptedPrompts reads this flag when it goes, to decide whether logging's prompt function
    // must stay.
    g_installed = true;
    SetPromptFunction([](const char* text, const char* caption, unsigned style) {
        // A null pointer must not reach std::string, so it becomes an empty text. No owner is
        // passed, so the active window is used.
        return messageBox(text ? text : "", caption ? caption : "", style);
    });
}

bool promptsInstalled() { return g_installed; }

} // namespace platform
