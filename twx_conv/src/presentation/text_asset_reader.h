#pragma once

#include <QHash>
#include <QString>

#include <mutex>
#include <stdexcept>

// An asset that is missing or cannot be read.
class AssetReadException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads application assets by key (a path below the asset folder) as UTF-8 text. Every text
// read is kept for the life of the reader, so a key is read from disk only once.
class TextAssetReader {
public:
    explicit TextAssetReader(QString assetFolder);

    // The reader of the running application: its asset folder lies beside the executable (or
    // is named by the environment variable ZT_ASSET_DIR) and its texts are kept for the whole run.
    static TextAssetReader& application();
    static QString defaultAssetFolder();

    QString assetFolder() const { return _assetFolder; }
    QString readText(const QString& key);

private:
    const QString _assetFolder;
    std::mutex _mutex;
    QHash<QString, QString> _texts;
};
