/*
 * Runs the toolpath preview: a top-level window owned by the form's window. It reads the program
 * box's text on a background reader and shows the result in a top view, a side view, a colour
 * legend, three figure columns, a move line and a problem list. An edit to the program or to the
 * tool diameter restarts a short single-shot timer. Its timeout, a show or a new tool table calls
 * Redraw, which hands the reader a copy of the text, and the finished reading comes back queued to
 * Show. The state the methods share is reading_ and move_, an index into that reading's moves:
 * Show clears move_, while clicks, arrow-key steps and caret moves each set it and then call
 * ShowMove to highlight its line. The frame is placed only on the first show, and the tool table's
 * path is kept in QSettings and read again at every Redraw.
 */
#include "app/toolpath_preview.h"

#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QTextBlock>
#include <QVBoxLayout>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/kai_font.h"
#include "app/program_icon.h"
#include "app/screen_centring.h"
#include "app/text_codec.h"
#include "app/toolpath_views.h"
#include "gcode/contour/contour_generator.h"
#include "scene/panel_texts.h"
#include "scene/preview_placement.h"
#include "scene/toolpath_scene.h"

namespace app {

namespace {

// Long enough to let a typed word finish, short enough to feel immediate.
constexpr int kReadingDelayMs = 150;
// A list this long is already more than anyone reads; the rest is counted.
constexpr int kMaxListedProblems = 1000;
// How often the words of a reading under way are brought up to date.
constexpr int kProgressIntervalMs = 100;
// A click this close to a move, in pixels, points at it.
constexpr double kClickReach = 5;
// The problem list grows with its lines up to this many, then scrolls.
constexpr int kMaxProblemRows = 8;
// Room for a drawing worth reading above the side view and the panel; the screen may leave less.
constexpr QSize kPreferredSize(960, 760);
// The narrowest the preview gets. Its texts wrap rather than widen it: a long file or machine
// name must never push the window off the screen, nor make its placement depend on whether the
// figures have arrived yet.
constexpr int kMinimumWidth = 480;
// Fixed heights, so all spare height in the layout goes to the top view, which is the only widget
// added with a stretch.
constexpr int kSideViewHeight = 90;
constexpr int kLegendHeight = 44;
// ShowFigures divides the figure lines among this many label columns.
constexpr int kFigureColumns = 3;

// The tool's diameter as the generator reads its box: whole millimetres; none unless positive.
std::optional<double> ToolDiameter(const QLineEdit& box) {
    // Reads the box the way the generator does, after conversion to code-page text; an empty or
    // unreadable box yields a value that is not positive, so no diameter is passed to the reader.
    const auto diameter = static_cast<double>(gcode::WholeMillimetres(ToText(box.text())));
    if (diameter <= 0) return std::nullopt;
    return diameter;
}

// The part of the screen the window's line edits and buttons take: what the preview leaves
// in sight.
QRect ControlsOnScreen(const QWidget& window) {
    QRect controls;
    // findChildren searches the whole tree, so nested line edits and buttons count too; the
    // rectangle starts null and is grown to cover each one in global coordinates.
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        if (!qobject_cast<const QLineEdit*>(control) && !qobject_cast<const QPushButton*>(control))
            continue;
        controls |= QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
    }
    return controls;
}

// Where the chosen tool table's path is remembered.
constexpr char kToolTableSetting[] = "preview/toolTable";

QSettings Settings() {
    // Fixed organisation and application names, so every call opens the same store and a tool
    // table chosen once is found again in later sessions.
    return QSettings(QStringLiteral("contour-gcode"), QStringLiteral("contour-gcode"));
}

scene::ScreenRect ScreenRectOf(const QRect& r) {
    // Right and bottom are left + width and top + height, one past the last pixel, unlike
    // QRect::right(); QRect(0, 0, 100, 50) gives (0, 0, 100, 50).
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

scene::ScreenSize ScreenSizeOf(const QSize& size) {
    return {size.width(), size.height()};
}

}  // namespace

ToolpathPreview::ToolpathPreview(QPlainTextEdit& programBox, const QLineEdit& toolDiameterBox,
                                 const form::Form& form, QWidget& owner)
    : QWidget(&owner, Qt::Window),
      programBox_(programBox),
      toolDiameterBox_(toolDiameterBox),
      form_(form) {
    setObjectName(QStringLiteral("刀路预览"));
    setWindowTitle(QString::fromStdString(scene::PreviewTitle("")));
    setWindowIcon(ProgramIcon());
    QFont font = KaiFont();
    font.setPixelSize(scene::kTextPixelHeight);
    setFont(font);
    setMinimumWidth(kMinimumWidth);
    // Only a starting size: the frame is set again at the first show, when PlaceFrame fits it to
    // the screen.
    resize(kPreferredSize);

    topView_ = new ToolpathTopView;
    sideView_ = new ToolpathSideView;
    sideView_->setFixedHeight(kSideViewHeight);
    legend_ = new ColourLegend;
    legend_->setFixedHeight(kLegendHeight);
    figures_ = new QWidget;
    figures_->setObjectName(QStringLiteral("数据"));
    auto* figureColumns = new QHBoxLayout(figures_);
    figureColumns->setContentsMargins(0, 0, 0, 0);
    // ShowFigures fills these labels in the order findChildren returns them; each stretches
    // equally, and word wrap keeps long figures from widening the window.
    for (int i = 0; i < kFigureColumns; ++i) {
        auto* column = new QLabel;
        column->setTextFormat(Qt::PlainText);
        column->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        column->setWordWrap(true);
        figureColumns->addWidget(column, 1);
    }
    moveLine_ = new QLabel;
    moveLine_->setObjectName(QStringLiteral("这一段"));
    moveLine_->setTextFormat(Qt::PlainText);
    moveLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    moveLine_->setWordWrap(true);
    problemsLine_ = new QLabel;
    problemsLine_->setObjectName(QStringLiteral("问题标题"));
    problemsLine_->setWordWrap(true);
    toolTableLine_ = new QLabel;
    toolTableLine_->setObjectName(QStringLiteral("刀具表问题"));
    toolTableLine_->setTextFormat(Qt::PlainText);
    toolTableLine_->setWordWrap(true);
    // Stays hidden until LoadToolTable finds a table path it cannot read or parse.
    toolTableLine_->hide();
    auto* toolTableButton = new QPushButton(FromUtf8(scene::kToolTableButton));
    toolTableButton->setObjectName(QStringLiteral("刀具表"));
    toolTableButton->setAutoDefault(false);
    auto* toolTableMenu = new QMenu(toolTableButton);
    QAction* choose = toolTableMenu->addAction(FromUtf8(scene::kChooseToolTable));
    choose->setObjectName(QStringLiteral("choose-tool-table"));
    connect(choose, &QAction::triggered, this, &ToolpathPreview::ChooseToolTable);
    QAction* none = toolTableMenu->addAction(FromUtf8(scene::kNoToolTable));
    none->setObjectName(QStringLiteral("no-tool-table"));
    // An empty path is stored, which LoadToolTable treats as no table at all, with no problem
    // shown.
    connect(none, &QAction::triggered, this, [this] { UseToolTable({}); });
    toolTableButton->setMenu(toolTableMenu);
    problems_ = new QListWidget;
    problems_->setObjectName(QStringLiteral("问题"));
    problems_->setAccessibleName(QStringLiteral("读不懂的行"));
    // Shown by ListProblems only when a reading has problems.
    problems_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(topView_, 1);
    layout->addWidget(sideView_);
    layout->addWidget(moveLine_);
    layout->addWidget(legend_);
    layout->addWidget(figures_);
    layout->addWidget(toolTableLine_);
    auto* problemsRow = new QHBoxLayout;
    problemsRow->addWidget(problemsLine_, 1);
    problemsRow->addWidget(toolTableButton, 0, Qt::AlignTop);
    layout->addLayout(problemsRow);
    layout->addWidget(problems_);

    // Single shot, so a burst of edits restarts the wait each time and reads once, 150 ms after
    // the last change.
    readingDelay_.setSingleShot(true);
    readingDelay_.setInterval(kReadingDelayMs);
    connect(&readingDelay_, &QTimer::timeout, this, &ToolpathPreview::Redraw);
    // Repeats until ShowProgress finds no reading under way or Show stops it.
    progressTimer_.setInterval(kProgressIntervalMs);
    connect(&progressTimer_, &QTimer::timeout, this, &ToolpathPreview::ShowProgress);
    // The callback runs on the reader's thread, so it touches nothing of the window itself.
    reader_ = std::make_unique<scene::BackgroundReader>([this](scene::SharedReading reading) {
        // Queued to the window's thread; dropped there if the preview is gone.
        QMetaObject::invokeMethod(
            this, [this, reading = std::move(reading)] { Show(reading); }, Qt::QueuedConnection);
    });
    // A click in the top view picks the nearest move; a caret move in the program box picks a move
    // on the caret's line.
    connect(topView_, &ToolpathTopView::Clicked, this, &ToolpathPreview::ClickAt);
    connect(&programBox_, &QPlainTextEdit::cursorPositionChanged, this,
            &ToolpathPreview::FollowCaret);
    // Window shortcuts on the preview, stepping through the moves of the current reading.
    const std::pair<Qt::Key, scene::Step> steps[] = {{Qt::Key_Left, scene::Step::Previous},
                                                     {Qt::Key_Right, scene::Step::Next},
                                                     {Qt::Key_Home, scene::Step::First},
                                                     {Qt::Key_End, scene::Step::Last}};
    for (const auto& [key, step] : steps) {
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this,
                [this, step] { Step(step); });
    }
    // While hidden the preview does no reading; showEvent calls Redraw, so changes made meanwhile
    // are picked up on the next show.
    const auto scheduleReading = [this] {
        if (isVisible()) readingDelay_.start();  // a restart: one reading after the last change
    };
    connect(&programBox_, &QPlainTextEdit::textChanged, this, scheduleReading);
    connect(&toolDiameterBox_, &QLineEdit::textChanged, this, scheduleReading);
    // Only problem items carry a line in UserRole; the closing "more problems" item has none, so
    // clicking it does nothing.
    const auto goToProblem = [this](QListWidgetItem* item) {
        const QVariant line = item->data(Qt::UserRole);
        if (line.isValid()) GoToLine(line.value<std::size_t>());
    };
    connect(problems_, &QListWidget::itemClicked, this, goToProblem);
    connect(problems_, &QListWidget::itemActivated, this, goToProblem);

    // The owner's F5 shortcut is bound to the owner's window, so the preview needs its own to
    // close with the same key.
    for (const Qt::Key key : {Qt::Key_F5, Qt::Key_Escape}) {
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this,
                &QWidget::close);
    }
    // Watches the owner so that the preview closes with it.
    owner.installEventFilter(this);
}

// Closes only when the preview is both shown and the active window.
void ToolpathPreview::Toggle() {
    if (isVisible() && isActiveWindow()) {
        close();
        return;
    }
    // Hidden, minimised or behind another window: the operator asked to see it.
    showNormal();
    raise();
    activateWindow();
}

// PlaceFrame can call the rule twice, once without margins and once with the real ones. placed_
// keeps a window that was moved by hand where it is when it is hidden and shown again.
void ToolpathPreview::showEvent(QShowEvent* event) {
    if (!placed_) {
        PlaceFrame(*this, [this](const QMargins& frameMargins) {
            const QWidget* owner = parentWidget();
            // Fits the frame on the owner's screen's available area, next to the owner's frame,
            // trying to leave the owner's line edits and buttons in sight.
            const scene::ScreenRect frame = scene::PlacePreview(
                ScreenRectOf(owner->screen()->availableGeometry()),
                ScreenRectOf(owner->frameGeometry()), ScreenRectOf(ControlsOnScreen(*owner)),
                ScreenSizeOf(kPreferredSize.grownBy(frameMargins)),
                ScreenSizeOf(minimumSizeHint().expandedTo(minimumSize()).grownBy(frameMargins)));
            return QRect(frame.left, frame.top, frame.Width(), frame.Height());
        });
        placed_ = true;
    }
    Redraw();
    QWidget::showEvent(event);
}

bool ToolpathPreview::eventFilter(QObject* watched, QEvent* event) {
    // Returns false, so the owner still receives its own close event.
    if (watched == parentWidget() && event->type() == QEvent::Close) close();
    return false;
}

void ToolpathPreview::Redraw() {
    // Stops a pending delay, so a direct call, as from showEvent or UseToolTable, is not followed
    // by a second identical reading.
    readingDelay_.stop();
    const QString fileName =
        QFile::decodeName(QByteArray::fromStdString(form_.OpenFile().filename().native()));
    setWindowTitle(QString::fromStdString(scene::PreviewTitle(fileName.toStdString())));
    // The copy is cheap; the conversion, a pass over the whole text, runs on the reading thread.
    reader_->Read([text = programBox_.document()->toRawText()] { return FromBoxText(text); },
                  ToolDiameter(toolDiameterBox_), LoadToolTable());
    // Shows the reading's progress at once and then every 100 ms until the result arrives.
    ShowProgress();
    progressTimer_.start();
}

gcode::ToolTable ToolpathPreview::LoadToolTable() {
    const QString path = Settings().value(kToolTableSetting).toString();
    std::string unread;
    gcode::ToolTable tools;
    // An empty path means no table: the tools stay empty and the problem line is hidden.
    if (!path.isEmpty()) {
        // Named in the figures by its file name; a full path would crowd the panel.
        const std::string name = QFileInfo(path).fileName().toStdString();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            unread = "读取失败：" + path.toStdString();
        } else {
            auto table = gcode::ParseToolTable(file.readAll().toStdString(), name);
            // ParseToolTable gives either a table or the text of what it could not read; the text
            // becomes the problem line.
            if (auto* problem = std::get_if<std::string>(&table)) {
                unread = std::move(*problem);
            } else {
                tools = std::move(std::get<gcode::ToolTable>(table));
            }
        }
    }
    // The text is always refreshed, but it is shown only when reading or parsing failed.
    toolTableLine_->setText(FromUtf8(std::string(scene::kToolTableUnread) + unread));
    toolTableLine_->setVisible(!unread.empty());
    return tools;
}

void ToolpathPreview::UseToolTable(const QString& path) {
    // Stored before redrawing, because Redraw gets the table through LoadToolTable, which reads
    // the path back from the settings.
    Settings().setValue(kToolTableSetting, path);
    if (isVisible()) Redraw();
}

void ToolpathPreview::ChooseToolTable() {
    const QString current = Settings().value(kToolTableSetting).toString();
    QFileDialog dialog(this, FromUtf8(scene::kChooseToolTable), QFileInfo(current).absolutePath(),
                       FromUtf8(scene::kToolTableFilter));
    dialog.setObjectName(QStringLiteral("tool-table-dialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Opens on the current table, so choosing again starts where the last choice was made.
    if (!current.isEmpty()) dialog.selectFile(current);
    // A cancelled dialog, or one with nothing selected, leaves the stored path and the drawing as
    // they are.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    UseToolTable(dialog.selectedFiles().constFirst());
}

void ToolpathPreview::ShowProgress() {
    const std::optional<scene::ReadingProgress> progress = reader_->Progress();
    // No progress means no reading is under way, so the timer stops itself.
    if (!progress) {
        progressTimer_.stop();
        return;
    }
    problemsLine_->setText(QString::fromStdString(scene::ReadingProgressText(*progress)));
}

void ToolpathPreview::Show(scene::SharedReading reading) {
    progressTimer_.stop();
    reading_ = std::move(reading);
    // Move indices belong to the reading they came from, so the selection cannot carry over to a
    // new one.
    move_.reset();
    // An empty program clears all three views to the empty-program hint, empties the figures and
    // problems, and resets the move line.
    if (reading_->empty) {
        topView_->setScene(nullptr, std::string(scene::kEmptyProgramHint));
        sideView_->setScene(nullptr);
        legend_->setScene(nullptr);
        ShowFigures({});
        ListProblems({});
        FollowCaret();
        return;
    }
    // The views share the scene, which lives as long as the reading that holds it.
    const SharedScene scene(reading_, &reading_->scene);
    const bool noMoves = reading_->toolpath.moves.empty();
    // A program that reads but has no moves gets a hint instead of a blank view.
    topView_->setScene(scene, std::string(noMoves ? scene::kNoMovesHint : ""));
    sideView_->setScene(scene);
    legend_->setScene(scene);
    QStringList lines;
    for (const std::string& line : scene::PanelFigureLines(*scene)) {
        lines << QString::fromStdString(line);
    }
    ShowFigures(lines);
    ListProblems(reading_->toolpath.problems);
    // Called last, so that once the views hold the new reading, the caret's line selects its move.
    FollowCaret();
}

void ToolpathPreview::ShowFigures(const QStringList& lines) {
    const QList<QLabel*> columns = figures_->findChildren<QLabel*>();
    // Ceiling division: 7 lines give 3 per column, so the columns take 3, 3 and 1; no lines give 0
    // per column and three empty labels.
    const qsizetype perColumn = (lines.size() + kFigureColumns - 1) / kFigureColumns;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        columns[i]->setText(lines.mid(i * perColumn, perColumn).join(u'\n'));
    }
}

void ToolpathPreview::ListProblems(std::span<const gcode::Problem> problems) {
    problems_->clear();
    problemsLine_->setText(QString::fromStdString(scene::ProblemsHeading(problems.size())));
    // With 1500 problems, 1000 are listed and one more item counts the other 500.
    const std::size_t listed = std::min<std::size_t>(problems.size(), kMaxListedProblems);
    for (const gcode::Problem& problem : problems.first(listed)) {
        auto* item = new QListWidgetItem(
            QString::fromStdString(scene::ProblemItem(problem.line, problem.message)));
        item->setData(Qt::UserRole, QVariant::fromValue(problem.line));
        problems_->addItem(item);
    }
    if (listed < problems.size()) {
        problems_->addItem(QString::fromStdString(scene::MoreProblems(problems.size() - listed)));
    }
    problems_->setVisible(!problems.empty());
    if (!problems.empty()) {
        // Sized from the first row's height: 3 problems give a list 3 rows tall with no scrolling,
        // and 20 give 8 rows with a scroll bar.
        const int rows = std::min(problems_->count(), kMaxProblemRows);
        problems_->setFixedHeight(rows * problems_->sizeHintForRow(0) +
                                  2 * problems_->frameWidth());
    }
}

void ToolpathPreview::GoToLine(std::size_t line) {
    const QTextBlock block = programBox_.document()->findBlockByNumber(static_cast<int>(line) - 1);
    QTextCursor cursor(programBox_.document());
    cursor.setPosition(block.isValid() ? block.position() : 0);
    programBox_.setTextCursor(cursor);
    // Brings the form's window forward, so that the line is seen with the caret and focus in the
    // box.
    programBox_.window()->activateWindow();
    programBox_.setFocus(Qt::OtherFocusReason);
}

void ToolpathPreview::SelectLine(std::size_t line) {
    const QTextBlock block = programBox_.document()->findBlockByNumber(static_cast<int>(line) - 1);
    // A line the box no longer has selects nothing and leaves the caret where it is.
    if (!block.isValid()) return;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    programBox_.setTextCursor(cursor);
    programBox_.ensureCursorVisible();
    programBox_.window()->activateWindow();
    programBox_.setFocus(Qt::OtherFocusReason);
}

void ToolpathPreview::ClickAt(scene::Vec pixel) {
    if (!reading_) return;
    const scene::ViewTransform view = topView_->Transform();
    // The reach is 5 pixels divided by the view's scale; at a scale of 2 it is 2.5 in the
    // reading's units, so the same screen distance counts at any zoom.
    const std::optional<std::size_t> move = reading_->index.MoveNear(
        reading_->toolpath.moves, view.ToMillimetres(pixel), kClickReach / view.scale);
    if (!move) return;
    // Set before SelectLine moves the caret: the caret lands on this move's line, so FollowCaret
    // keeps the clicked move instead of taking the line's last.
    move_ = move;
    SelectLine(reading_->toolpath.moves[*move].line);
    ShowMove(reading_->toolpath.moves[*move].line);
}

void ToolpathPreview::Step(scene::Step step) {
    if (!reading_) return;
    const std::vector<gcode::Move>& moves = reading_->toolpath.moves;
    // Stepped gives the next index from the current one, or none when there are no moves, and then
    // nothing changes.
    move_ = scene::Stepped(move_, step, moves.size());
    if (!move_) return;
    const std::size_t line = moves[*move_].line;
    const QTextBlock block = programBox_.document()->findBlockByNumber(static_cast<int>(line) - 1);
    if (block.isValid()) {
        // Moves the caret without selecting; the line is the stepped move's own, so FollowCaret
        // keeps move_ rather than jumping to the line's last move.
        programBox_.setTextCursor(QTextCursor(block));
        programBox_.ensureCursorVisible();
    }
    ShowMove(line);
}

void ToolpathPreview::FollowCaret() {
    // blockNumber counts from 0, while move lines count from 1.
    const auto line = static_cast<std::size_t>(programBox_.textCursor().blockNumber() + 1);
    // A selected move on another line is dropped, and the caret's line then selects its last move;
    // a line without moves leaves none selected.
    if (reading_ && move_ && reading_->toolpath.moves[*move_].line != line) move_.reset();
    if (reading_ && !move_) {
        const std::span<const std::uint32_t> ofLine = reading_->index.MovesOfLine(line);
        if (!ofLine.empty()) move_ = ofLine.back();
    }
    ShowMove(line);
}

void ToolpathPreview::ShowMove(std::size_t line) {
    if (!reading_ || !move_) {
        topView_->setHighlight({});
        moveLine_->setText(QString::fromStdString(std::string(scene::kMoveHint)));
        return;
    }
    // The line's moves up to the one stepped to, the tool at its end.
    const std::vector<gcode::Move>& moves = reading_->toolpath.moves;
    std::vector<gcode::Move> highlight;
    for (const std::uint32_t i : reading_->index.MovesOfLine(line)) {
        // Stops at the first index past the selected move, so stepping within one line shows the
        // moves up to and including it.
        if (i > *move_) break;
        highlight.push_back(moves[i]);
    }
    topView_->setHighlight(std::move(highlight));
    moveLine_->setText(QString::fromStdString(
        scene::DescribeMove(moves[*move_], gcode::ModesOfMove(reading_->toolpath, *move_))));
}

void AddToolpathPreview(QWidget& window, QPlainTextEdit& programBox,
                        const QLineEdit& toolDiameterBox, const form::Form& form) {
    const auto toggle = [&window, &programBox, &toolDiameterBox, &form] {
        // Reuses the preview made on the first press: close only hides it here, so its placement
        // and reading survive between toggles.
        auto* preview = window.findChild<ToolpathPreview*>(QString(), Qt::FindDirectChildrenOnly);
        if (preview == nullptr) {
            preview = new ToolpathPreview(programBox, toolDiameterBox, form, window);
        }
        preview->Toggle();
    };
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_F5), &window), &QShortcut::activated,
                     &window, toggle);

    programBox.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&programBox, &QWidget::customContextMenuRequested, &programBox,
                     [&programBox, toggle](const QPoint& at) {
                         QMenu* menu = programBox.createStandardContextMenu();
                         // The menu is created for each request and deleted when it closes.
                         menu->setAttribute(Qt::WA_DeleteOnClose);
                         menu->addSeparator();
                         QAction* entry = menu->addAction(QStringLiteral("刀路预览(&P)\tF5"));
                         entry->setObjectName(QStringLiteral("toolpath-preview"));
                         QObject::connect(entry, &QAction::triggered, &programBox, toggle);
                         // The request gives a position in the viewport's coordinates, so it is
                         // mapped from the viewport, not from the box.
                         menu->popup(programBox.viewport()->mapToGlobal(at));
                     });
}

}  // namespace app
