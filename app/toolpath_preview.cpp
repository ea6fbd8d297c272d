#include "app/toolpath_preview.h"

#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <memory>
#include <optional>

#include "app/kai_font.h"
#include "app/program_icon.h"
#include "app/screen_centring.h"
#include "app/text_codec.h"
#include "app/toolpath_views.h"
#include "gcode/contour_generator.h"
#include "scene/panel_texts.h"
#include "scene/preview_placement.h"
#include "scene/toolpath_scene.h"

namespace app {

namespace {

// Long enough to let a typed word finish, short enough to feel immediate.
constexpr int kReadingDelayMs = 150;
// A list this long is already more than anyone reads; the rest is counted.
constexpr int kMaxListedProblems = 1000;
// The problem list grows with its lines up to this many, then scrolls.
constexpr int kMaxProblemRows = 8;
// Room for a drawing worth reading above the side view and the panel; the screen may leave less.
constexpr QSize kPreferredSize(960, 760);
constexpr int kSideViewHeight = 90;
constexpr int kLegendHeight = 44;
constexpr int kFigureColumns = 3;

// The tool's diameter as the generator reads its box: whole millimetres; none unless positive.
std::optional<double> ToolDiameter(const QLineEdit& box) {
    const auto diameter = static_cast<double>(gcode::WholeMillimetres(ToText(box.text())));
    if (diameter <= 0) return std::nullopt;
    return diameter;
}

// Where a line of the box's text begins, counting line breaks as the program text has them.
int PositionOfLine(const QString& boxText, std::size_t line) {
    std::size_t current = 1;
    for (qsizetype i = 0; i < boxText.size() && current < line; ++i) {
        if (IsLineBreak(boxText[i])) {
            if (++current == line) return static_cast<int>(i + 1);
        }
    }
    return current == line ? 0 : static_cast<int>(boxText.size());
}

// The part of the screen the window's line edits and buttons take: what the preview leaves
// in sight.
QRect ControlsOnScreen(const QWidget& window) {
    QRect controls;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        if (!qobject_cast<const QLineEdit*>(control) && !qobject_cast<const QPushButton*>(control))
            continue;
        controls |= QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
    }
    return controls;
}

scene::ScreenRect ScreenRectOf(const QRect& r) {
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
    for (int i = 0; i < kFigureColumns; ++i) {
        auto* column = new QLabel;
        column->setTextFormat(Qt::PlainText);
        column->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        figureColumns->addWidget(column, 1);
    }
    problemsLine_ = new QLabel;
    problemsLine_->setObjectName(QStringLiteral("问题标题"));
    problems_ = new QListWidget;
    problems_->setObjectName(QStringLiteral("问题"));
    problems_->setAccessibleName(QStringLiteral("读不懂的行"));
    problems_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(topView_, 1);
    layout->addWidget(sideView_);
    layout->addWidget(legend_);
    layout->addWidget(figures_);
    layout->addWidget(problemsLine_);
    layout->addWidget(problems_);

    readingDelay_.setSingleShot(true);
    readingDelay_.setInterval(kReadingDelayMs);
    connect(&readingDelay_, &QTimer::timeout, this, &ToolpathPreview::Redraw);
    const auto scheduleReading = [this] {
        if (isVisible()) readingDelay_.start();  // a restart: one reading after the last change
    };
    connect(&programBox_, &QPlainTextEdit::textChanged, this, scheduleReading);
    connect(&toolDiameterBox_, &QLineEdit::textChanged, this, scheduleReading);
    const auto goToProblem = [this](QListWidgetItem* item) {
        const QVariant line = item->data(Qt::UserRole);
        if (line.isValid()) GoToLine(line.value<std::size_t>());
    };
    connect(problems_, &QListWidget::itemClicked, this, goToProblem);
    connect(problems_, &QListWidget::itemActivated, this, goToProblem);

    for (const Qt::Key key : {Qt::Key_F5, Qt::Key_Escape}) {
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this,
                &QWidget::close);
    }
    owner.installEventFilter(this);
}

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

void ToolpathPreview::showEvent(QShowEvent* event) {
    if (!placed_) {
        PlaceFrame(*this, [this](const QMargins& frameMargins) {
            const QWidget* owner = parentWidget();
            const scene::ScreenRect frame = scene::PlacePreview(
                ScreenRectOf(owner->screen()->availableGeometry()),
                ScreenRectOf(owner->frameGeometry()), ScreenRectOf(ControlsOnScreen(*owner)),
                ScreenSizeOf(kPreferredSize.grownBy(frameMargins)),
                ScreenSizeOf(minimumSizeHint().grownBy(frameMargins)));
            return QRect(frame.left, frame.top, frame.Width(), frame.Height());
        });
        placed_ = true;
    }
    Redraw();
    QWidget::showEvent(event);
}

bool ToolpathPreview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Close) close();
    return false;
}

void ToolpathPreview::Redraw() {
    readingDelay_.stop();
    const QString fileName =
        QFile::decodeName(QByteArray::fromStdString(form_.OpenFile().filename().native()));
    setWindowTitle(QString::fromStdString(scene::PreviewTitle(fileName.toStdString())));
    const gcode::Text program = FromBoxText(programBox_.document()->toRawText());
    if (program.empty()) {
        topView_->setScene(nullptr, std::string(scene::kEmptyProgramHint));
        sideView_->setScene(nullptr);
        legend_->setScene(nullptr);
        ShowFigures({});
        ListProblems({});
        return;
    }
    const gcode::Toolpath toolpath = gcode::ReadToolpath(program);
    const auto scene = std::make_shared<const scene::ToolpathScene>(
        scene::BuildToolpathScene(toolpath.moves, ToolDiameter(toolDiameterBox_)));
    topView_->setScene(scene, std::string(toolpath.moves.empty() ? scene::kNoMovesHint : ""));
    sideView_->setScene(scene);
    legend_->setScene(scene);
    QStringList lines;
    for (const std::string& line : scene::PanelFigureLines(*scene)) {
        lines << QString::fromStdString(line);
    }
    ShowFigures(lines);
    ListProblems(toolpath.problems);
}

void ToolpathPreview::ShowFigures(const QStringList& lines) {
    const QList<QLabel*> columns = figures_->findChildren<QLabel*>();
    const qsizetype perColumn = (lines.size() + kFigureColumns - 1) / kFigureColumns;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        columns[i]->setText(lines.mid(i * perColumn, perColumn).join(u'\n'));
    }
}

void ToolpathPreview::ListProblems(std::span<const gcode::Problem> problems) {
    problems_->clear();
    problemsLine_->setText(QString::fromStdString(scene::ProblemsHeading(problems.size())));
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
        const int rows = std::min(problems_->count(), kMaxProblemRows);
        problems_->setFixedHeight(rows * problems_->sizeHintForRow(0) +
                                  2 * problems_->frameWidth());
    }
}

void ToolpathPreview::GoToLine(std::size_t line) {
    QTextCursor cursor(programBox_.document());
    cursor.setPosition(PositionOfLine(programBox_.document()->toRawText(), line));
    programBox_.setTextCursor(cursor);
    programBox_.window()->activateWindow();
    programBox_.setFocus(Qt::OtherFocusReason);
}

void AddToolpathPreview(QWidget& window, QPlainTextEdit& programBox,
                        const QLineEdit& toolDiameterBox, const form::Form& form) {
    const auto toggle = [&window, &programBox, &toolDiameterBox, &form] {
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
                         menu->setAttribute(Qt::WA_DeleteOnClose);
                         menu->addSeparator();
                         QAction* entry = menu->addAction(QStringLiteral("刀路预览(&P)\tF5"));
                         entry->setObjectName(QStringLiteral("toolpath-preview"));
                         QObject::connect(entry, &QAction::triggered, &programBox, toggle);
                         menu->popup(programBox.viewport()->mapToGlobal(at));
                     });
}

}  // namespace app
