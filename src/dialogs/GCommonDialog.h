#pragma once

// The open dialog as one call: every setting is an argument, the results come back through
// the arguments, and the answer is whether a file was chosen. One object per use.

#include <QString>

#include <cstdint>

class QWidget;

class GCommonDialog {
public:
    // True when a file was chosen: Filename is its path, FileTitle its name, flags the
    // dialog's flags, FilterIndex (1-based) and Filter ("description", NUL, "pattern") the
    // filter the user ended on, ReadOnly whether flags hold OFN_READONLY. Otherwise false,
    // with Filename, FileTitle and Filter empty, flags 0 and FilterIndex -1.
    // A ":" in Filter separates like "|". No owner (null) gives an unowned dialog.
    bool VBGetOpenFileName(QString &Filename, QString &FileTitle, bool FileMustExist,
                           bool MultiSelect, bool &ReadOnly, bool HideReadOnly, QString &Filter,
                           std::int32_t &FilterIndex, const QString &InitDir,
                           const QString &DlgTitle, const QString &DefaultExt, QWidget *Owner,
                           std::uint32_t &flags);

    // The flags the dialog runs with: the switches' flags, and those given without hook
    // and template.
    static std::uint32_t openFlags(bool FileMustExist, bool MultiSelect, bool ReadOnly,
                                   bool HideReadOnly, std::uint32_t flags);
    // The filter text with NULs for "|" and ":", ended by two NULs.
    static QString apiFilter(const QString &Filter);

    std::uint32_t APIReturn = 0;
    std::uint32_t ExtendedError = 0;
};
