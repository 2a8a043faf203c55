#pragma once

// "Einstellungen": every setting of the program and the upload target of wap.def on four
// pages. OK checks every field, writes what changed where the program reads it, and tells
// the main window what to apply; "Abbrechen" writes nothing.

#include "WapDef.h"

#include <QDialog>
#include <QMap>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;

namespace platform {
class FtpConnectionCheck;
class Webcam;
} // namespace platform

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SettingsDialog(QWidget *parent = nullptr);
    ~SettingsDialog() override;

    // The page titles, in order.
    static QStringList pageTitles();
    // The field named `name` (its object name) and the message shown next to it; empty when
    // its value is fine.
    QWidget *field(const QString &name) const;
    QString message(const QString &name) const;
    // Checks every field and shows the messages; true when all are fine.
    bool validate();
    // The program file that Exec names in the autostart entry; the running program by default.
    void setProgramPath(const QString &path) { m_program = path; }
    // The webcam preview's newest picture, null when none is shown.
    QImage previewPicture() const;
    bool previewRunning() const;

    void accept() override;
    void done(int result) override;

signals:
    // After OK, for what the program applies at once.
    void captureSizeChanged(int width, int height);
    void captureKeyChanged();

private:
    void buildUploadPage();
    void buildCapturePage();
    void buildWebcamPage();
    void buildGeneralPage();
    void load();
    bool save(QString *error);
    bool saveUploadTarget(QString *error);
    QString uploadPath() const;
    void pageChanged();
    void scrollPages();
    void startPreview();
    void stopPreview();
    void showPreviewFrame();
    void chooseSaveFolder();
    void testConnection();
    QLineEdit *addLine(QWidget *page, const QString &name, const QString &title,
                       const QString &hint);
    void addField(QWidget *page, const QString &name, const QString &title, QWidget *field,
                  const QString &hint, QWidget *extra = nullptr);
    void setMessage(const QString &name, const QString &text);
    QString modeText() const;
    QMap<QString, QString> problems() const;
    QString chosenSource() const;

    QTabWidget *m_pages = nullptr;
    QMap<QString, QWidget *> m_fields;
    QMap<QString, QLabel *> m_messages;

    // Upload; the TLS choice's rows, top down.
    enum TlsChoice { TlsRequired, TlsIfOffered, TlsOff };
    QLineEdit *m_host = nullptr;
    QLineEdit *m_account = nullptr;
    QLineEdit *m_uploadFolder = nullptr;
    QComboBox *m_mode = nullptr;
    QComboBox *m_tls = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_passwordPlace = nullptr;
    QLabel *m_uploadProblem = nullptr;
    QPushButton *m_test = nullptr;
    QLabel *m_testResult = nullptr;
    platform::FtpConnectionCheck *m_check = nullptr;
    // Capture
    QLineEdit *m_width = nullptr;
    QLineEdit *m_height = nullptr;
    QLineEdit *m_quality = nullptr;
    QLineEdit *m_saveFolder = nullptr;
    QLineEdit *m_hotkey = nullptr;
    // Webcam
    QComboBox *m_webcam = nullptr;
    QLabel *m_preview = nullptr;
    QLabel *m_previewProblem = nullptr;
    std::unique_ptr<platform::Webcam> m_camera;
    QTimer *m_previewTimer = nullptr;
    QTimer *m_previewRestart = nullptr;
    QImage m_previewPicture;
    // General
    QCheckBox *m_autostart = nullptr;
    QCheckBox *m_showAtStart = nullptr;

    // What the fields showed when the dialog opened, to write only what changed.
    wap::WapLines m_wapLines{};
    bool m_wapReadable = true;
    QString m_loadedMode;
    QMap<QString, QString> m_loaded;
    QString m_program;
};
