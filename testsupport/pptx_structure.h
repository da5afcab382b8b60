#pragma once

// Checks the package structure of a written presentation, as a reader of the format needs it:
// every relationship a slide names resolves in that slide's relationships, every relationship
// target is a part, every part has a content type, and every media part is referenced.

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace testfiles {

namespace pptx_detail {

inline std::vector<QRegularExpressionMatch> matches(const QRegularExpression& pattern, const QByteArray& text)
{
    std::vector<QRegularExpressionMatch> found;
    for (auto match = pattern.globalMatch(QString::fromUtf8(text)); match.hasNext();)
        found.push_back(match.next());
    return found;
}

inline QString attribute(const QString& element, const QString& name)
{
    const QRegularExpression pattern("\\b" + QRegularExpression::escape(name) + "=\"([^\"]*)\"");
    return pattern.match(element).captured(1);
}

// The part a target names, from the folder of the part whose relationships name it.
inline std::string resolve(const std::string& sourcePart, const QString& target)
{
    if (target.startsWith('/'))
        return target.mid(1).toStdString();
    QStringList path = QString::fromStdString(sourcePart).split('/');
    path.removeLast();
    for (const QString& step : target.split('/')) {
        if (step == "..") {
            if (!path.isEmpty())
                path.removeLast();
        } else if (step != ".") {
            path << step;
        }
    }
    return path.join('/').toStdString();
}

} // namespace pptx_detail

// The faults found in the entries of a presentation (by name, as readZip gives them); none when
// its structure holds.
inline std::vector<std::string> pptxStructureFaults(const std::map<std::string, QByteArray>& entries)
{
    using namespace pptx_detail;
    std::vector<std::string> faults;
    static const QRegularExpression defaultType(R"~(<Default\b[^>]*>)~");
    static const QRegularExpression overrideType(R"~(<Override\b[^>]*>)~");
    static const QRegularExpression relationship(R"~(<Relationship\b[^>]*>)~");
    static const QRegularExpression slideReference(R"~(\br:(?:embed|id|link)="([^"]*)")~");

    const auto types = entries.find("[Content_Types].xml");
    if (types == entries.end())
        return {"no [Content_Types].xml"};
    std::set<std::string> extensions, overrides;
    for (const auto& match : matches(defaultType, types->second))
        extensions.insert(attribute(match.captured(0), "Extension").toLower().toStdString());
    for (const auto& match : matches(overrideType, types->second))
        overrides.insert(attribute(match.captured(0), "PartName").toStdString());

    std::set<std::string> referenced;
    for (const auto& [name, content] : entries) {
        if (name.ends_with('/') || name == "[Content_Types].xml")
            continue;
        const auto dot = name.rfind('.');
        const std::string extension =
            dot == std::string::npos ? "" : QString::fromStdString(name.substr(dot + 1)).toLower().toStdString();
        if (!overrides.count("/" + name) && !extensions.count(extension))
            faults.push_back(name + " has no content type");
        if (!name.ends_with(".rels"))
            continue;
        // _rels/x.rels belongs to x, in the folder above.
        const auto folder = name.rfind("_rels/");
        const std::string source = name.substr(0, folder) + name.substr(folder + 6, name.size() - folder - 6 - 5);
        std::set<std::string> ids;
        for (const auto& match : matches(relationship, content)) {
            const QString element = match.captured(0);
            ids.insert(attribute(element, "Id").toStdString());
            if (attribute(element, "TargetMode") == "External")
                continue;
            const std::string target = resolve(source, attribute(element, "Target"));
            referenced.insert(target);
            if (!entries.count(target))
                faults.push_back(name + " names " + target + ", which is no part");
        }
        if (!source.starts_with("ppt/slides/") || !entries.count(source))
            continue;
        for (const auto& match : matches(slideReference, entries.at(source))) {
            if (!ids.count(match.captured(1).toStdString()))
                faults.push_back(source + " names " + match.captured(1).toStdString() + ", not in " + name);
        }
    }
    for (const auto& [name, content] : entries) {
        if (name.starts_with("ppt/media/") && !name.ends_with('/') && !referenced.count(name))
            faults.push_back(name + " is referenced by no relationship");
    }
    // A slide without relationships may still name one.
    for (const auto& [name, content] : entries) {
        if (!name.starts_with("ppt/slides/slide") || !name.ends_with(".xml"))
            continue;
        const std::string rels = "ppt/slides/_rels/" + name.substr(11) + ".rels";
        if (!entries.count(rels) && !matches(slideReference, content).empty())
            faults.push_back(name + " names relationships but has no " + rels);
    }
    return faults;
}

} // namespace testfiles
