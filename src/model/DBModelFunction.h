#pragma once

#include "model/DBEntity.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>

namespace DBSchemaV1 {

class DBModelRequest;

// One Modbus function.
class DBModelFunction : public DBEntity {
public:
    static constexpr DBEntityKind kind = DBEntityKind::function;

    // The names of its properties, as change notices, the store's columns and
    // declared query paths spell them. Views follow these, never a literal.
    struct Property {
        static constexpr char requests[] = "requests";
        static constexpr char functionID[] = "functionID";
        static constexpr char modBusQuillonSupported[] = "modBusQuillonSupported";
        static constexpr char userEditable[] = "userEditable";
        static constexpr char name[] = "name";
        static constexpr char modBusFunctionValue[] = "modBusFunctionValue";
        static constexpr char requestType[] = "requestType";
        static constexpr char descriptionText[] = "descriptionText";
        static constexpr char usageDescription[] = "usageDescription";
        static constexpr const char* all[] = {requests,
                                              functionID,
                                              modBusQuillonSupported,
                                              userEditable,
                                              name,
                                              modBusFunctionValue,
                                              requestType,
                                              descriptionText,
                                              usageDescription};
    };

    // The two request types, as stored. Every "is it a read or a write" asks
    // isRead() or isWrite(): the comparison is exact and case-sensitive, so a
    // user's Function typed "write" is neither.
    static inline const QString readType = QStringLiteral("Read");
    static inline const QString writeType = QStringLiteral("Write");

    DBModelFunction(bool modBusQuillonSupported, bool userEditable, QString name,
                    std::uint8_t modBusFunctionValue, QString requestType, QString descriptionText,
                    QString usageDescription);

    QUuid functionID() const { return m_functionID; }
    void setFunctionID(QUuid v) { write(m_functionID, v, Property::functionID); }
    // The Requests using this function (unordered); deleting the Function deletes them.
    QList<DBModelRequest*> requests() const;
    bool modBusQuillonSupported() const { return m_modBusQuillonSupported; }
    void setModBusQuillonSupported(bool v) {
        write(m_modBusQuillonSupported, v, Property::modBusQuillonSupported);
    }
    bool userEditable() const { return m_userEditable; }
    void setUserEditable(bool v) { write(m_userEditable, v, Property::userEditable); }
    QString name() const { return m_name; }
    void setName(QString v) { write(m_name, std::move(v), Property::name); }
    std::uint8_t modBusFunctionValue() const { return m_modBusFunctionValue; }
    void setModBusFunctionValue(std::uint8_t v) {
        write(m_modBusFunctionValue, v, Property::modBusFunctionValue);
    }
    // readType or writeType (any other text is neither).
    QString requestType() const { return m_requestType; }
    bool isRead() const { return m_requestType == readType; }
    bool isWrite() const { return m_requestType == writeType; }
    void setRequestType(QString v) { write(m_requestType, std::move(v), Property::requestType); }
    QString descriptionText() const { return m_descriptionText; }
    void setDescriptionText(QString v) {
        write(m_descriptionText, std::move(v), Property::descriptionText);
    }
    QString usageDescription() const { return m_usageDescription; }
    void setUsageDescription(QString v) {
        write(m_usageDescription, std::move(v), Property::usageDescription);
    }

private:
    friend struct ::DBStoreMapping;
    DBModelFunction();

    QUuid m_functionID;
    bool m_modBusQuillonSupported = false;
    bool m_userEditable = false;
    QString m_name;
    std::uint8_t m_modBusFunctionValue = 0;
    QString m_requestType = writeType;
    QString m_descriptionText;
    QString m_usageDescription;
};

} // namespace DBSchemaV1
