/*
 * Builds the three modal dialogs on Qt: two message boxes made on the stack, and a private QDialog
 * subclass holding one line edit and two buttons. Code-page text goes in through ToQString and,
 * for AskText, comes back out through ToText. Captions come from the form's UTF-8 constants
 * through FromUtf8. Every dialog gets KaiFont and application modality, then blocks in exec until
 * it is dismissed, so nothing outlives the call.
 */
#include "app/dialogs.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/kai_font.h"
#include "app/screen_centring.h"
#include "app/text_codec.h"
#include "form/dialog_texts.h"

namespace app {

void ShowMessage(const gcode::CodePageText& message) {
    QMessageBox box;  // no owner: modal for the whole application
    box.setFont(KaiFont());
    box.setWindowTitle(FromUtf8(form::kMessageCaption));
    // Plain text, so a message holding "<" or "&" is shown as written rather than parsed as rich
    // text.
    box.setTextFormat(Qt::PlainText);
    box.setText(ToQString(message));
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setIcon(QIcon());  // a word only, whatever the style suggests
    // Esc is mapped to the only button, so escaping counts as acknowledging, and exec's result is
    // never needed.
    box.setEscapeButton(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

bool Confirm(const gcode::CodePageText& question) {
    QMessageBox box;  // no owner: modal for the whole application
    box.setFont(KaiFont());
    box.setWindowTitle(FromUtf8(form::kMessageCaption));
    box.setTextFormat(Qt::PlainText);
    box.setText(ToQString(question));
    box.setIcon(QMessageBox::NoIcon);
    // The result is read from clickedButton below and compared with this pointer, so only this
    // button can yield true.
    QPushButton* proceed = box.addButton(FromUtf8(form::kContinueCaption), QMessageBox::AcceptRole);
    proceed->setObjectName(QStringLiteral("继续"));
    QPushButton* cancel = box.addButton(FromUtf8(form::kCancelCaption), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("取消"));
    box.setDefaultButton(cancel);  // Enter keeps what is there
    box.setEscapeButton(cancel);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    // Esc and the close box both press the escape button, cancel, so every way out except 继续
    // returns false.
    return box.clickedButton() == proceed;
}

namespace {

// One line edit over two buttons; the caption is the only other text.
class TextInputDialog : public QDialog {
    Q_OBJECT

  public:
    // The flags keep a title and a close box but no other title-bar buttons; with no parent,
    // application modality is what blocks the main window.
    TextInputDialog(const QString& caption, const QString& initial)
        : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowCloseButtonHint) {
        setObjectName(QStringLiteral("TextInputDialog"));
        setFont(KaiFont());
        setWindowTitle(caption);
        setWindowModality(Qt::ApplicationModal);

        edit_ = new QLineEdit(initial, this);
        edit_->setObjectName(QStringLiteral("输入框"));
        // The caption doubles as the accessible name, because the dialog has no label.
        edit_->setAccessibleName(caption);
        edit_->setMinimumWidth(320);
        auto* accept = new QPushButton(FromUtf8(form::kAcceptCaption), this);
        accept->setObjectName(QStringLiteral("确认输入"));
        // Accept is the default button and cancel opts out of auto-default, so Enter accepts even
        // while cancel has the focus; Space still presses cancel.
        accept->setDefault(true);
        auto* cancel = new QPushButton(FromUtf8(form::kCancelCaption), this);
        cancel->setObjectName(QStringLiteral("取消"));
        cancel->setAutoDefault(false);
        connect(accept, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

        auto* buttons = new QHBoxLayout;
        buttons->addWidget(accept);
        buttons->addWidget(cancel);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(edit_);
        layout->addLayout(buttons);
        layout->setSizeConstraint(QLayout::SetFixedSize);  // the user cannot resize it
        // Tab runs edit, accept, cancel, in that order.
        setTabOrder(edit_, accept);
        setTabOrder(accept, cancel);

        edit_->selectAll();  // the first key typed replaces the proposal
        edit_->setFocus();
        // The size is settled before centring, because the centring rule works from the widget's
        // current size.
        adjustSize();
        CentreOnPrimaryScreen(*this);
    }

    QString Text() const { return edit_->text(); }

  private:
    // Owned by the dialog as its Qt parent; read by Text after exec has returned.
    QLineEdit* edit_;
};

}  // namespace

bool AskText(const gcode::CodePageText& title, const gcode::CodePageText& initial,
             gcode::CodePageText& target) {
    // An empty title is swapped for the untitled caption; any other title is converted as it
    // stands.
    const QString caption =
        gcode::CompareText(title, "") == 0 ? FromUtf8(form::kUntitledQuestion) : ToQString(title);
    TextInputDialog dialog(caption, ToQString(initial));
    // Rejection by the button, Esc or the close box returns here, before target is touched.
    if (dialog.exec() != QDialog::Accepted) return false;
    // The whole text is converted back, so accepting an emptied box stores empty text.
    target = ToText(dialog.Text());
    return true;
}

}  // namespace app

#include "dialogs.moc"
