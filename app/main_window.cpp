/*
 * Implements the main window on Qt widgets, together with the form::Window interface through which
 * form::Form drives it. The constructor builds each row of form::kControls as a widget. Rows the
 * form addresses are recorded in controls_ by form::Control index and filtered, so Tab, Enter and
 * Escape reach the form before the widget. The form reads boxes, writes them, moves focus, picks
 * the default button and asks questions only through the overrides here, which convert between
 * code-page text, QString and file-system paths. Ctrl+O, dropped files and OpenFile all end in
 * form::Form::Open.
 */
#include "app/main_window.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

#include "app/dialogs.h"
#include "app/kai_font.h"
#include "app/program_icon.h"
#include "app/screen_centring.h"
#include "app/text_codec.h"
#include "app/toolpath_preview.h"
#include "app/window_title.h"
#include "form/dialog_texts.h"
#include "opening/program_file.h"

namespace app {

namespace {

// The room the controls need and a little margin; the window manager adds its frame.
constexpr QSize kClientSize(form::kClientWidth + 3, form::kClientHeight + 1);

// A path in the file system's bytes, and back; a NUL stays in both ways.
std::filesystem::path ToPath(const QString& text) {
    const QByteArray native = QFile::encodeName(text);
    // path.native() is a std::string here, so these bytes enter the path unchanged, and FromPath
    // hands them back to decodeName.
    return std::string(native.constData(), static_cast<std::size_t>(native.size()));
}

QString FromPath(const std::filesystem::path& path) {
    const std::string& native = path.native();
    return QFile::decodeName(QByteArray(native.data(), static_cast<qsizetype>(native.size())));
}

// The widget is parented to the window, which owns it. Its geometry is absolute in client pixels,
// because the window has no layout.
QWidget* MakeControl(const form::ControlSpec& row, QWidget* window) {
    const QString text = FromUtf8(row.firstText);
    QWidget* control = nullptr;
    switch (row.kind) {
        case form::ControlKind::Label: {
            auto* label = new QLabel(text, window);
            label->setTextFormat(Qt::PlainText);  // an "&" is an ordinary character
            label->setAlignment(Qt::AlignCenter);
            control = label;
            break;
        }
        case form::ControlKind::ParameterBox: {
            auto* box = new QLineEdit(text, window);
            box->setAlignment(Qt::AlignCenter);
            box->setCursorPosition(0);  // the caret starts at the start of the text
            control = box;
            break;
        }
        case form::ControlKind::ProgramBox: {
            auto* box = new QPlainTextEdit(text, window);
            // Lines wrap at the box width and no horizontal bar is shown, so long G-code lines
            // wrap instead of scrolling sideways.
            box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            control = box;
            break;
        }
        case form::ControlKind::Button: {
            auto* button = new QPushButton(text, window);
            button->setAutoDefault(false);  // only the form's rules choose the default button
            control = button;
            break;
        }
    }
    control->setObjectName(FromUtf8(row.name));
    control->setAccessibleName(FromUtf8(row.accessibleName));
    control->setGeometry(row.place.x, row.place.y, row.place.width, row.place.height);
    return control;
}

// The file dialog's filters: the program files first, then every file.
QString OpenFilters() {
    QStringList patterns;
    for (const std::string_view ending : opening::kProgramFileEndings) {
        // Each ending e becomes "*.e"; the result uses Qt's "name (patterns)" syntax with ";;"
        // between filters, so the dialog lists two entries.
        patterns << QStringLiteral("*.") + FromUtf8(ending);
    }
    return FromUtf8(form::kProgramFilesFilter) + QStringLiteral(" (") + patterns.join(u' ') +
           QStringLiteral(");;") + FromUtf8(form::kAllFilesFilter) + QStringLiteral(" (*)");
}

// The first local file a drag carries; none for text or remote places.
std::optional<QString> DraggedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return std::nullopt;
    for (const QUrl& url : data->urls()) {
        // Only the first local file counts, so later files in the drag are ignored; a drag of
        // remote URLs alone gives none.
        if (url.isLocalFile()) return url.toLocalFile();
    }
    return std::nullopt;
}

// The form's name for a key the window sees first; none for every other key.
std::optional<form::Key> WindowKey(int key) {
    switch (key) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Backtab folds into Tab here; eventFilter restores the direction as the shift
            // modifier.
            return form::Key::Tab;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return form::Key::Enter;
        case Qt::Key_Escape:
            return form::Key::Escape;
        default:
            return std::nullopt;
    }
}

}  // namespace

MainWindow::MainWindow(ProgramState& state)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      form_(*this, state) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowIcon(ProgramIcon());
    setFixedSize(kClientSize);  // no resizing, and so no maximize button
    setFont(KaiFont());

    // Rows without a form::Control are built but not recorded, so only addressed controls get the
    // event filter.
    for (const form::ControlSpec& row : form::kControls) {
        QWidget* control = MakeControl(row, this);
        if (row.control) {
            // form::Control values serve directly as indices, so each must be below
            // form::kControlCount.
            controls_[static_cast<std::size_t>(*row.control)] = control;
            control->installEventFilter(this);
        }
    }
    // The casts rely on these rows being of kind Button in form::kControls.
    connect(static_cast<QPushButton*>(Widget(form::Control::GenerateButton)), &QPushButton::clicked,
            this, [this] { form_.Generate(); });
    connect(static_cast<QPushButton*>(Widget(form::Control::SaveButton)), &QPushButton::clicked,
            this, [this] { form_.Save(); });

    auto* programBox = static_cast<QPlainTextEdit*>(Widget(form::Control::ProgramBox));
    AddToolpathPreview(*this, *programBox,
                       *static_cast<const QLineEdit*>(Widget(form::Control::ToolDiameterBox)),
                       form_);
    connect(new QShortcut(QKeySequence::Open, this), &QShortcut::activated, this,
            &MainWindow::ChooseFile);
    // A file dropped anywhere opens; on the G-code box too, where text still drops as text.
    setAcceptDrops(true);
    // A plain text edit receives drags on its viewport, so the filter goes there; non-file drags
    // pass on and still drop as text.
    programBox->viewport()->installEventFilter(this);
    // Called last, once every control exists and is recorded, so whatever the form does at start
    // finds its widgets.
    form_.Start();
}

void MainWindow::ShowCentred() {
    // Title and frame placement are settled before show, so the first exposure already has them.
    LeaveTitleEmpty(*this);
    CentreOnPrimaryScreen(*this);
    show();
}

gcode::CodePageText MainWindow::ProgramText() const {
    return ReadBox(form::Control::ProgramBox);
}

bool MainWindow::OpenFile(const std::filesystem::path& path) {
    return form_.Open(path);
}

void MainWindow::ChooseFile() {
    // The form's last opened file; when it is empty, the dialog chooses its own starting folder.
    const std::filesystem::path& last = form_.OpenFile();
    const QString chosen = QFileDialog::getOpenFileName(
        this, FromUtf8(form::kOpenCaption), last.empty() ? QString() : FromPath(last.parent_path()),
        OpenFilters());
    // An empty result means the dialog was cancelled.
    if (!chosen.isEmpty()) OpenFile(ToPath(chosen));
}

bool MainWindow::TakeFileDrag(QEvent* event) {
    auto* drag = static_cast<QDropEvent*>(event);  // entering and moving drags are drops too
    const std::optional<QString> file = DraggedFile(drag->mimeData());
    if (!file) return false;
    // Without accepting the enter and move events, Qt delivers no Drop.
    drag->acceptProposedAction();
    if (event->type() == QEvent::Drop) {
        // Opened once the drop has ended: a question or a message must not hold the drag.
        QTimer::singleShot(0, this, [this, path = ToPath(*file)] { OpenFile(path); });
    }
    return true;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    TakeFileDrag(event);
}

void MainWindow::dropEvent(QDropEvent* event) {
    TakeFileDrag(event);
}

QWidget* MainWindow::Widget(form::Control control) const {
    // The control must be one that was recorded in the constructor.
    return controls_[static_cast<std::size_t>(control)];
}

gcode::CodePageText MainWindow::ReadBox(form::Control box) const {
    // The program box is recognised by its type; every other box read this way must be a
    // QLineEdit.
    if (const auto* program = qobject_cast<const QPlainTextEdit*>(Widget(box))) {
        return FromBoxText(program->document()->toRawText());
    }
    return ToText(static_cast<const QLineEdit*>(Widget(box))->text());
}

void MainWindow::ReplaceBox(form::Control box, const gcode::CodePageText& text) {
    if (auto* program = qobject_cast<QPlainTextEdit*>(Widget(box))) {
        // Caret and scroll return to the top, so a new program shows from its first line.
        program->setPlainText(ToBoxText(text));
        program->moveCursor(QTextCursor::Start);
        program->verticalScrollBar()->setValue(0);
    } else {
        auto* line = static_cast<QLineEdit*>(Widget(box));
        line->setText(ToQString(text));
        // Caret at 0, so a long value shows its beginning, as MakeControl starts the boxes.
        line->setCursorPosition(0);
    }
}

void MainWindow::MoveFocus(form::Control control) {
    // Not Qt::TabFocusReason: a box entered by Tab would select all its text, and moving the
    // focus here neither selects nor moves the caret. The focus frame is still shown.
    setAttribute(Qt::WA_KeyboardFocusChange);
    Widget(control)->setFocus(Qt::OtherFocusReason);
}

void MainWindow::SetDefaultButton(form::Control button) {
    // The given button becomes the default and the other loses it; any other control clears both.
    for (const form::Control each : {form::Control::GenerateButton, form::Control::SaveButton}) {
        static_cast<QPushButton*>(Widget(each))->setDefault(each == button);
    }
}

void MainWindow::PressButton(form::Control button) {
    // click() emits clicked, so a press by the form runs the same lambda as a mouse click.
    static_cast<QPushButton*>(Widget(button))->click();
}

void MainWindow::ShowMessage(const form::Message& message) {
    // The text and the file's name are joined into one string; an empty path adds nothing.
    app::ShowMessage(ToText(FromUtf8(message.text) + FromPath(message.file)));
}

bool MainWindow::AskText(std::string_view title, std::string_view initial,
                         gcode::CodePageText& target) {
    return app::AskText(ToText(FromUtf8(title)), ToText(FromUtf8(initial)), target);
}

bool MainWindow::Confirm(std::string_view question) {
    return app::Confirm(ToText(FromUtf8(question)));
}

std::filesystem::path MainWindow::DesktopFolder() const {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Qt gives an empty string when it knows no desktop, which becomes an empty path.
    return desktop.isEmpty() ? std::filesystem::path() : ToPath(desktop);
}

std::filesystem::path MainWindow::FileSystemName(const gcode::CodePageText& name) const {
    return ToPath(ToQString(name));
}

void MainWindow::Close() {
    close();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Drags are handled for every watched object, the controls and the program viewport alike.
    if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
        return TakeFileDrag(event);
    }
    if (type != QEvent::KeyPress) return false;
    const auto* press = static_cast<QKeyEvent*>(event);
    const std::optional<form::Key> key = WindowKey(press->key());
    // The program viewport is not in controls_, so its keys, like any unmapped key, pass through.
    const auto focused = std::find(controls_.begin(), controls_.end(), watched);
    if (!key || focused == controls_.end()) return false;
    const Qt::KeyboardModifiers held = press->modifiers();
    if (held.testFlag(Qt::MetaModifier)) return false;  // the desktop's own shortcuts
    const form::Modifiers modifiers{
        // Qt names Shift+Tab Backtab.
        .shift = held.testFlag(Qt::ShiftModifier) || press->key() == Qt::Key_Backtab,
        .control = held.testFlag(Qt::ControlModifier),
        .alt = held.testFlag(Qt::AltModifier),
    };
    // The position in controls_ is the form::Control value, reversing the indexing in the
    // constructor.
    const auto control = static_cast<form::Control>(std::distance(controls_.begin(), focused));
    // Only a Taken outcome swallows the key; otherwise the control handles it as usual.
    return form_.HandleWindowKey(*key, modifiers, control) == form::KeyOutcome::Taken;
}

}  // namespace app
