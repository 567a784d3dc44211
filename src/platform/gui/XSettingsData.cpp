#include "platform/gui/XSettingsData.h"

#include <cstdint>

namespace mv::platform {

namespace {

enum class SettingType : uint32_t { integer = 0, string = 1, color = 2 };

// Takes the data's bytes and numbers in order, in the manager's byte order, never past the end.
class Reader {
public:
    Reader(QByteArrayView data, bool bigEndian)
        : m_data(data)
        , m_bigEndian(bigEndian)
    {
    }

    std::optional<QByteArrayView> take(qsizetype count)
    {
        if (count < 0 || count > m_data.size() - m_at)
            return std::nullopt;
        const QByteArrayView taken = m_data.sliced(m_at, count);
        m_at += count;
        return taken;
    }
    // `count` bytes, then the padding that brings them to a multiple of four.
    std::optional<QByteArrayView> takePadded(qsizetype count)
    {
        const std::optional<QByteArrayView> taken = take(count);
        if (!taken || !take((4 - count % 4) % 4))
            return std::nullopt;
        return taken;
    }

    std::optional<uint32_t> number(int size)
    {
        const std::optional<QByteArrayView> bytes = take(size);
        if (!bytes)
            return std::nullopt;
        uint32_t value = 0;
        for (int i = 0; i < size; ++i)
            value = (value << 8) | uint8_t((*bytes)[m_bigEndian ? i : size - 1 - i]);
        return value;
    }

private:
    QByteArrayView m_data;
    bool m_bigEndian;
    qsizetype m_at = 0;
};

} // namespace

std::optional<QString> xsettingsString(QByteArrayView data, QByteArrayView name)
{
    if (data.isEmpty() || uint8_t(data[0]) > 1)
        return std::nullopt;
    // The first byte is the manager's byte order: 0 least significant byte first, 1 most.
    Reader reader(data, data[0] == 1);
    // The byte order with its padding, and the serial.
    if (!reader.take(4) || !reader.number(4))
        return std::nullopt;
    const std::optional<uint32_t> count = reader.number(4);
    if (!count)
        return std::nullopt;
    for (uint32_t i = 0; i < *count; ++i) {
        const std::optional<uint32_t> type = reader.number(1);
        if (!type || !reader.take(1))
            return std::nullopt;
        const std::optional<uint32_t> nameLength = reader.number(2);
        const std::optional<QByteArrayView> settingName = nameLength ? reader.takePadded(*nameLength) : std::nullopt;
        // The serial of the setting's last change.
        if (!settingName || !reader.number(4))
            return std::nullopt;
        switch (SettingType(*type)) {
        case SettingType::integer:
            if (!reader.take(4))
                return std::nullopt;
            break;
        case SettingType::color:
            if (!reader.take(8))
                return std::nullopt;
            break;
        case SettingType::string: {
            const std::optional<uint32_t> length = reader.number(4);
            const std::optional<QByteArrayView> value =
                length && *length <= uint32_t(data.size()) ? reader.takePadded(*length) : std::nullopt;
            if (!value)
                return std::nullopt;
            if (*settingName == name)
                return QString::fromUtf8(*value);
            break;
        }
        default:
            // A type of a later version of the format has a size we cannot know.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace mv::platform
