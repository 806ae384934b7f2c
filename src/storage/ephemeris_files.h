#pragma once
// The ephemeris data files the program computes with, copied from the packaged data folder
// into its own folder under the application-support folder.
#include <QString>
#include <QStringList>

namespace orvelle {

class EphemerisFiles {
public:
    // The 55 file names in copy order: per 600-year block from the era on, the asteroid, moon
    // and planet files of the years after it, then those of the years before it (the package's
    // whole range, 5400 B.C. to A.D. 5400), then the fixed-star list.
    static const QStringList& names();

    // The packaged data folder of the Swiss Ephemeris.
    static QString packagedFolder();

    // Copies each file that is missing in `target` from `source`, and repairs the copies: one
    // that differs from what was copied (its record beside it, assets.h; without a record, the
    // source itself), cannot be read, or is a folder, is kept aside (keepAside) and copied
    // again. A sound copy is never rewritten, and an unchanged one is not read. Each file is
    // written to a temporary file and renamed into place. Returns the names written; the paths
    // kept aside are added to keptAside. Throws Error when a source file is missing or a file
    // cannot be written.
    static QStringList install(const QString& source, const QString& target, QStringList* keptAside = nullptr);

    // The shipped files of the 600-year period of `name`, `name` first (the star list alone for
    // itself); empty for a name not among names(). The library's message after a failed read may
    // name a sound file of the period that a damaged one failed.
    static QStringList period(const QString& name);

    // One copy that failed to read: when its bytes differ from what was shipped (its record, or
    // the source file), it is kept aside and copied again. True when it was renewed, with the
    // kept path in keptAside; false for a copy as shipped or a name not among names(). Throws
    // Error when the copy cannot be written.
    static bool renew(const QString& source, const QString& target, const QString& name, QString* keptAside = nullptr);
};

} // namespace orvelle
