#pragma once

#include <QString>

#include <variant>

namespace tavlin {

// Why registering the daemon, or an administrator command, did not work.
class ServiceFailure {
public:
    enum class Kind { failed, legacyService, cancelled };

    static ServiceFailure failed(QString text) { return ServiceFailure(Kind::failed, std::move(text)); }
    static ServiceFailure legacyService() { return ServiceFailure(Kind::legacyService, {}); }
    static ServiceFailure cancelled() { return ServiceFailure(Kind::cancelled, {}); }

    Kind kind() const { return kind_; }
    // The text the user reads, in the interface language.
    QString description() const;

    friend bool operator==(const ServiceFailure&, const ServiceFailure&) = default;

private:
    ServiceFailure(Kind kind, QString text) : kind_(kind), text_(std::move(text)) {}

    Kind kind_;
    QString text_;
};

} // namespace tavlin
