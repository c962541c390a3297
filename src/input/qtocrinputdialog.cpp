#include "input/qtocrinputdialog.h"
#include "ui_qtocrinputdialog.h"

#include "common/diagnostics.h"
#include "common/safefile.h"
#include "input/blurpixmap.h"
#include "platform/desktopshell.h"
#include "platform/overlaysurface.h"
#include "platform/screencapture.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWindow>

QtOcrInputDialog::QtOcrInputDialog(ScreenCapture &screen_capture, const DesktopShell &desktop_shell,
                                   QWidget *parent)
    : QDialog(parent, Qt::SplashScreen)
    , ui(new Ui::QtOcrInputDialog)
    , m_screen_capture(screen_capture)
    , m_desktop_shell(desktop_shell)
{
    const QPixmap startup = BlurPixmap(m_screen_capture.grab());
    ui->setupUi(this);
    TRACE_FUNC;
    setBackground(startup);
    keepStartupPicture();
}

QtOcrInputDialog::~QtOcrInputDialog()
{
    TRACE_FUNC;
    delete ui;
}

// Where the screen cannot be pictured (a Wayland compositor shows a client
// nothing but its own windows), there is no picture to keep.
void QtOcrInputDialog::keepStartupPicture()
{
    if (m_background.isNull()) {
        TRACE("No picture of the screen to keep in QtOcrInputDialogBackground.png");
        return;
    }
    SafeFile::save(m_background.toImage(), "QtOcrInputDialogBackground.png",
                   SafeFile::Access::OwnerOnly);
}

bool QtOcrInputDialog::isOverLiveScreen() const
{
    return testAttribute(Qt::WA_TranslucentBackground);
}

void QtOcrInputDialog::keepScreen()
{
    setBackground(m_screen_capture.grab());
}

// Where the screen cannot be pictured (a Wayland compositor shows a client
// nothing but its own windows, and a capture can also fail later on), the
// layer is see-through and the compositor shows the live screen under it.
// Qt reads the attribute when it next makes the native window, which it
// does at each showing from rest.
void QtOcrInputDialog::setBackground(const QPixmap &picture)
{
    m_background = picture;
    setAttribute(Qt::WA_TranslucentBackground, picture.isNull());
    update();
}

// A picture of the whole screen, kept all day for nothing, is what a
// resident program can least afford.
void QtOcrInputDialog::forgetScreen()
{
    m_background = QPixmap();
}

// The picture is the one kept when the program last left rest: taken now,
// it could show the window of ours that was just hidden.
void QtOcrInputDialog::show_layer()
{
    m_active = true;
    OverlaySurface::showCovering(this);
}

bool QtOcrInputDialog::isOnView() const
{
    return isVisible() && !isMinimized() && windowHandle() && windowHandle()->isExposed()
            && isActiveWindow();
}

void QtOcrInputDialog::setExamples(const LetterExamples *examples)
{
    ui->ocr_widget->setExamples(examples);
}

void QtOcrInputDialog::learnExamples()
{
    ui->ocr_widget->learnExamples();
}

void QtOcrInputDialog::clear()
{
    TRACE_FUNC;
    TRACE("QOCIDA-1");
    ui->ocr_widget->clear();
    TRACE("QOCIDA-2");
}

void QtOcrInputDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(QRectF(QPointF(0, 0), QSizeF(size())), m_background, QRectF(geometry()));
    painter.fillRect(ui->ocr_widget->geometry(), QColor(0, 0, 0, 150));
}

// The layer draws the part of the screen under its own position, and a
// window manager may place it after it was first painted at its new size.
void QtOcrInputDialog::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    update();
}

// Closed by the window manager, the layer is left as by "Minimize", so that
// shakes and the other ways in open it again.
void QtOcrInputDialog::closeEvent(QCloseEvent *event)
{
    event->ignore();
    on_pushButton_clicked();
}

void QtOcrInputDialog::changeEvent(QEvent *event)
{
    TRACE_FUNC;
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}

void QtOcrInputDialog::on_button_clear_clicked()
{
    TRACE_FUNC;
    clear();
}

void QtOcrInputDialog::on_button_done_clicked()
{
    m_active = false;
    TRACE_FUNC;
    ASSERT(ui->ocr_widget);
    TRACE("QOCID-1");
    const char c = ui->ocr_widget->getChar();
    m_last_trace = ui->ocr_widget->strokes();
    m_last_runner_up = ui->ocr_widget->runnerUp();
    clear();
    emit char_entered(c);
}

void QtOcrInputDialog::on_button_options_clicked()
{
    m_active = false;
    TRACE_FUNC;
    clear();
    emit show_options();
}

void QtOcrInputDialog::on_pushButton_clicked()
{
    m_active = false;
    setVisible(false);
    m_desktop_shell.leaveApplicationView();
}

// Only Ctrl acts; other keys, Escape among them, must not close the layer.
void QtOcrInputDialog::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Control)
        on_pushButton_clicked();
}
