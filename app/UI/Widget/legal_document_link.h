#pragma once

#include "UI/ViewModel/legal_document_link_manager.h"
#include "Utility/background_tasks.h"

#include <QLabel>

#include <memory>

// An underlined link to one legal document; a tap opens it in the current language. A
// document that cannot be found shows an error rather than anything else.
class LegalDocumentLink : public QLabel {
    Q_OBJECT
public:
    // Over the application's launcher, taken at the first tap: views make their links without
    // the start-up having run.
    LegalDocumentLink(LegalDocument document, const QString& text, int pixelSize, QWidget* parent = nullptr);
    // For tests: another place to look for the documents.
    LegalDocumentLink(LegalDocument document, const QString& text, int pixelSize,
                      std::shared_ptr<LegalDocumentLinkManager> manager, QWidget* parent = nullptr);

    LegalDocument document() const { return _document; }

signals:
    // The tap's open sequence has ended; found is false when no document exists.
    void opened(bool found);

private:
    void open();

    LegalDocument _document;
    std::shared_ptr<LegalDocumentLinkManager> _manager;
    BackgroundTasks _tasks{Logger("LegalDocumentLink")};
};
