#pragma once

#include "Model/GatewayInterface/twx2_converter_if.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <stdexcept>

// Records what each converter instance was given; a presentation is the files joined by "|".
struct FakeConverterState {
    QList<QByteArray> pending; // files of the current converter
    QStringList names;         // the names every file was handed with
    QList<QList<QByteArray>> built;
    int inits = 0;
    bool failInit = false;
    bool failConvert = false;
    QByteArray rejected; // a file with these bytes cannot be read
    // When set, what the bytes of one converter's files may add up to: past it, a file does not
    // fit beside the others (PresentationFullException), or cannot be read alone.
    qsizetype room = 0;
};

class FakeTwx2Converter : public Twx2ConverterIF {
public:
    explicit FakeTwx2Converter(std::shared_ptr<FakeConverterState> state) : _state(std::move(state)) {}

    void init() override
    {
        if (_state->failInit)
            throw std::runtime_error("no converter");
        ++_state->inits;
        _state->pending.clear();
    }
    QCoro::Task<> addSlide(QByteArray bytes, QString filename) override
    {
        _state->names.append(filename);
        if (!_state->rejected.isEmpty() && bytes == _state->rejected)
            throw std::runtime_error("not a TWX2 container");
        if (_state->room > 0) {
            qsizetype used = bytes.size();
            for (const QByteArray& file : _state->pending)
                used += file.size();
            if (used > _state->room && !_state->pending.isEmpty())
                throw PresentationFullException(filename.toStdString() + " starts the next presentation");
            if (used > _state->room)
                throw std::runtime_error("larger than a presentation");
        }
        _state->pending.append(bytes);
        co_return;
    }
    QCoro::Task<QByteArray> convertToPptx() override
    {
        if (_state->failConvert)
            throw std::runtime_error("generator failed");
        _state->built.append(_state->pending);
        co_return "PPTX:" + _state->pending.join('|');
    }

private:
    std::shared_ptr<FakeConverterState> _state;
};
