#pragma once

#include "Model/DriverInterface/persistence_exceptions.h"
#include "Model/DriverInterface/support_directory_io_if.h"

#include <memory>
#include <optional>

// In-memory application-folder file; shared state so a test can look inside after handing it over.
struct FakeFileState {
    std::optional<QString> content; // none = no file
    QString fileName;               // as bound by init
    bool failInit = false;
    bool failRead = false;
    bool failWrite = false;
    int deletes = 0;
};

class FakeSupportDirectoryIO : public SupportDirectoryIOIF {
public:
    explicit FakeSupportDirectoryIO(std::shared_ptr<FakeFileState> state) : _state(std::move(state)) {}

    QCoro::Task<> init(QString fileName) override
    {
        _state->fileName = fileName;
        if (_state->failInit)
            throw GeneralException("Failed to create file: test");
        if (!_state->content)
            _state->content = QString();
        co_return;
    }
    QCoro::Task<QString> readFile() override
    {
        if (_state->failRead || !_state->content)
            throw GeneralException("Failed to read file: test");
        // A copy: co_return of a non-const lvalue moves from it, which would empty the file.
        co_return QString(*_state->content);
    }
    QCoro::Task<> writeFile(QString text) override
    {
        if (_state->failWrite)
            throw GeneralException("Failed to write file: test");
        _state->content = text;
        co_return;
    }
    QCoro::Task<> deleteFile() override
    {
        ++_state->deletes;
        _state->content.reset();
        co_return;
    }

private:
    std::shared_ptr<FakeFileState> _state;
};
