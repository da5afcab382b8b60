#pragma once

#include "Model/GatewayInterface/twx2_converter_if.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringList>

#include <memory>
#include <stdexcept>

// Records what each converter instance was given (the stored files' bytes); a presentation is the
// files joined by "|".
struct FakeConverterState {
    QList<QByteArray> pending; // files of the current converter
    QStringList names;         // the names every file was handed with
    QList<QList<QByteArray>> built;
    int inits = 0;
    int maxFiles = 0; // as the last init was told
    bool failInit = false;
    bool failConvert = false;
    QByteArray rejected;       // a file with these bytes cannot be read
    QByteArray leftOutAtBuild; // a file with these bytes is left out when the presentation is built
    // When set, what the bytes of one converter's files may add up to: past it, a file does not
    // fit beside the others (full), or cannot be read alone.
    qsizetype room = 0;
};

class FakeTwx2Converter : public Twx2ConverterIF {
public:
    explicit FakeTwx2Converter(std::shared_ptr<FakeConverterState> state) : _state(std::move(state)) {}

    void init(int maxFiles) override
    {
        if (_state->failInit)
            throw std::runtime_error("no converter");
        ++_state->inits;
        _state->maxFiles = maxFiles;
        _state->pending.clear();
        _names.clear();
    }
    QCoro::Task<Twx2Added> addSlide(QString path, QString filename) override
    {
        _state->names.append(filename);
        const std::string name = filename.toStdString();
        // Sized first, read only once it is within the room, as the converter reads a file.
        const qint64 size = QFileInfo(path).size();
        if (_state->room > 0 && size > _state->room)
            co_return Twx2Added{Twx2Added::Kind::leftOut, name + " left out: larger than a presentation"};
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            co_return Twx2Added{Twx2Added::Kind::leftOut, name + " left out: cannot be read"};
        const QByteArray bytes = file.readAll();
        if (!_state->rejected.isEmpty() && bytes == _state->rejected)
            co_return Twx2Added{Twx2Added::Kind::leftOut, name + " left out: not a TWX2 container"};
        if (_state->maxFiles > 0 && _state->pending.size() >= _state->maxFiles)
            co_return Twx2Added{Twx2Added::Kind::full, name + " starts the next presentation: 20 files"};
        if (_state->room > 0) {
            qsizetype used = bytes.size();
            for (const QByteArray& file : _state->pending)
                used += file.size();
            if (used > _state->room)
                co_return Twx2Added{Twx2Added::Kind::full, name + " starts the next presentation"};
        }
        _state->pending.append(bytes);
        _names.append(filename);
        const bool last = _state->maxFiles > 0 && _state->pending.size() >= _state->maxFiles;
        co_return Twx2Added{last ? Twx2Added::Kind::last : Twx2Added::Kind::added, {}};
    }
    QCoro::Task<Twx2Presentation> convertToPptx() override
    {
        if (_state->failConvert)
            throw std::runtime_error("generator failed");
        Twx2Presentation written;
        QList<QByteArray> files;
        for (qsizetype at = 0; at < _state->pending.size(); ++at) {
            if (!_state->leftOutAtBuild.isEmpty() && _state->pending[at] == _state->leftOutAtBuild)
                written.leftOut.push_back({_names[at].toStdString(), "the worker died"});
            else
                files.append(_state->pending[at]);
        }
        _state->built.append(files);
        written.pptx = "PPTX:" + files.join('|');
        co_return written;
    }

private:
    std::shared_ptr<FakeConverterState> _state;
    QStringList _names; // of the pending files
};
