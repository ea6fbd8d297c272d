#include "app/toolpath_preview.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "app/kai_font.h"
#include "app/preview_placement.h"
#include "app/program_icon.h"
#include "app/screen_centring.h"
#include "app/text_codec.h"
#include "app/toolpath_drawing.h"
#include "app/toolpath_views.h"

namespace app {

namespace {

// Long enough to let a typed word finish, short enough to feel immediate.
constexpr int kReadingDelayMs = 150;
// A list this long is already more than anyone reads; the rest is counted.
constexpr int kMaxListedProblems = 1000;
// Room for a drawing worth reading beside the panel; the screen may leave less.
constexpr QSize kPreferredSize(960, 640);
// Below this the top view is too small to judge a path by.
constexpr QSize kMinimumTopView(240, 160);

QString DurationText(double minutes) {
    const double seconds = std::round(minutes * 60);
    if (!(seconds < 1e12)) return QStringLiteral("%1 分钟").arg(minutes, 0, 'g', 4);
    const auto whole = static_cast<long long>(seconds);
    if (whole >= 3600)
        return QStringLiteral("%1 小时 %2 分").arg(whole / 3600).arg(whole / 60 % 60);
    if (whole >= 60) return QStringLiteral("%1 分 %2 秒").arg(whole / 60).arg(whole % 60);
    return QStringLiteral("%1 秒").arg(whole);
}

QString FiguresText(const gcode::ToolpathFigures& figures) {
    QStringList lines{QStringLiteral("下刀次数：%1").arg(figures.plunges)};
    if (figures.deepestZ) {
        lines << QStringLiteral("最深：Z%1 mm").arg(Millimetres(*figures.deepestZ));
    }
    if (figures.bounds) {
        const gcode::Box& box = *figures.bounds;
        const auto range = [](const char* axis, double low, double high) {
            return QStringLiteral("%1 范围：%2 至 %3 mm")
                .arg(QLatin1String(axis), Millimetres(low), Millimetres(high));
        };
        lines << range("X", box.min.x, box.max.x) << range("Y", box.min.y, box.max.y)
              << range("Z", box.min.z, box.max.z);
    }
    lines << QStringLiteral("切削长度：%1 mm").arg(Millimetres(figures.feedLength))
          << QStringLiteral("快速移动：%1 mm").arg(Millimetres(figures.rapidLength))
          << QStringLiteral("切削时间：%1（不含快速移动）")
                 .arg(DurationText(figures.machiningMinutes));
    if (figures.rotaryMoves > 0) {
        lines << QStringLiteral("旋转轴 A B C：%1 次移动带旋转，图和数据只含 X Y Z")
                     .arg(figures.rotaryMoves);
    }
    return lines.join(u'\n');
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

}  // namespace

ToolpathPreview::ToolpathPreview(QPlainTextEdit& programBox, PartBoxes partBoxes, QWidget& owner)
    : QWidget(&owner, Qt::Window), programBox_(programBox), partBoxes_(partBoxes) {
    setObjectName(QStringLiteral("刀路预览"));
    setWindowTitle(QStringLiteral("刀路预览"));
    setWindowIcon(ProgramIcon());
    QFont font = KaiFont();
    font.setPixelSize(16);  // a panel of figures, smaller than the form's captions
    setFont(font);
    resize(kPreferredSize);

    topView_ = new ToolpathTopView;
    topView_->setMinimumSize(kMinimumTopView);
    sideView_ = new ToolpathSideView;
    auto* views = new QSplitter(Qt::Vertical);
    views->addWidget(topView_);
    views->addWidget(sideView_);
    views->setStretchFactor(0, 4);
    views->setStretchFactor(1, 1);

    legend_ = new DepthLegend;
    figures_ = new QLabel;
    figures_->setObjectName(QStringLiteral("数据"));
    figures_->setTextFormat(Qt::PlainText);
    figures_->setWordWrap(true);
    figures_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    problemsTitle_ = new QLabel;
    problemsTitle_->setObjectName(QStringLiteral("问题标题"));
    problems_ = new QListWidget;
    problems_->setObjectName(QStringLiteral("问题"));
    problems_->setAccessibleName(QStringLiteral("读不懂的行"));

    auto* panel = new QWidget;
    panel->setFixedWidth(340);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(legend_);
    panelLayout->addWidget(figures_);
    panelLayout->addSpacing(8);
    panelLayout->addWidget(problemsTitle_);
    panelLayout->addWidget(problems_, 1);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(views, 1);
    layout->addWidget(panel);

    readingDelay_.setSingleShot(true);
    readingDelay_.setInterval(kReadingDelayMs);
    connect(&readingDelay_, &QTimer::timeout, this, &ToolpathPreview::ReadProgramBox);
    const auto scheduleReading = [this] {
        if (isVisible()) readingDelay_.start();  // a restart: one reading after the last change
    };
    connect(&programBox_, &QPlainTextEdit::textChanged, this, scheduleReading);
    for (const QLineEdit* box : {partBoxes.length, partBoxes.width, partBoxes.toolDiameter}) {
        connect(box, &QLineEdit::textChanged, this, scheduleReading);
    }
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
            const QRect programBox(programBox_.mapToGlobal(QPoint(0, 0)), programBox_.size());
            return PlacePreview(owner->screen()->availableGeometry(), owner->frameGeometry(),
                                programBox, kPreferredSize.grownBy(frameMargins),
                                minimumSizeHint().grownBy(frameMargins));
        });
        placed_ = true;
    }
    ReadProgramBox();
    QWidget::showEvent(event);
}

bool ToolpathPreview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Close) close();
    return false;
}

void ToolpathPreview::ReadProgramBox() {
    readingDelay_.stop();
    const gcode::Text program = FromBoxText(programBox_.document()->toRawText());
    if (program.empty()) {
        topView_->Show(nullptr, QStringLiteral("G代码框是空的：生成程序后，这里画出刀路。"));
        sideView_->Show(nullptr);
        legend_->Show(nullptr);
        figures_->clear();
        ListProblems({});
        return;
    }
    const gcode::Toolpath toolpath = gcode::ReadToolpath(program);
    const auto part =
        PartRectangle(ToText(partBoxes_.length->text()), ToText(partBoxes_.width->text()),
                      ToText(partBoxes_.toolDiameter->text()));
    const auto drawing =
        std::make_shared<const ToolpathDrawing>(DrawToolpath(toolpath.moves, part));
    topView_->Show(drawing,
                   toolpath.moves.empty() ? QStringLiteral("程序里没有刀具移动。") : QString());
    sideView_->Show(drawing);
    legend_->Show(drawing);
    figures_->setText(FiguresText(drawing->figures));
    ListProblems(toolpath.problems);
}

void ToolpathPreview::ListProblems(std::span<const gcode::Problem> problems) {
    problems_->clear();
    problemsTitle_->setText(
        problems.empty()
            ? QStringLiteral("读不懂的行：没有")
            : QStringLiteral("读不懂的行：%1 处，点一下跳到那一行").arg(problems.size()));
    const std::size_t listed = std::min<std::size_t>(problems.size(), kMaxListedProblems);
    for (const gcode::Problem& problem : problems.first(listed)) {
        auto* item = new QListWidgetItem(QStringLiteral("第 %1 行：%2")
                                             .arg(problem.line)
                                             .arg(QString::fromStdString(problem.message)));
        item->setData(Qt::UserRole, QVariant::fromValue(problem.line));
        problems_->addItem(item);
    }
    if (listed < problems.size()) {
        problems_->addItem(QStringLiteral("……另有 %1 处").arg(problems.size() - listed));
    }
}

void ToolpathPreview::GoToLine(std::size_t line) {
    QTextCursor cursor(programBox_.document());
    cursor.setPosition(PositionOfLine(programBox_.document()->toRawText(), line));
    programBox_.setTextCursor(cursor);
    programBox_.window()->activateWindow();
    programBox_.setFocus(Qt::OtherFocusReason);
}

void AddToolpathPreview(QWidget& window, QPlainTextEdit& programBox, PartBoxes partBoxes) {
    const auto toggle = [&window, &programBox, partBoxes] {
        auto* preview = window.findChild<ToolpathPreview*>(QString(), Qt::FindDirectChildrenOnly);
        if (preview == nullptr) preview = new ToolpathPreview(programBox, partBoxes, window);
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
