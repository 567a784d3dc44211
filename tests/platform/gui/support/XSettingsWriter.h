/*
 * Builds XSETTINGS property bytes. integer, string and color each append one record to m_records
 * and count it. data() then prepends the header: a byte-order byte, three zero bytes, serial 7 and
 * the count. Every multi-byte number goes through encoded() in the chosen order.
 */
#pragma once

#include <QByteArray>
#include <QSysInfo>

#include <cstdint>
#include <optional>

// XSETTINGS data as a manager writes it, in either byte order.
class SettingsWriter {
public:
    explicit SettingsWriter(QSysInfo::Endian order)
        : m_order(order)
    {
    }

    SettingsWriter& integer(const QByteArray& name, int value)
    {
        header(0, name);
        number(uint32_t(value));
        ++m_count;
        return *this;
    }
    SettingsWriter& string(const QByteArray& name, const QByteArray& value)
    {
        header(1, name);
        number(uint32_t(value.size()));
        padded(value);
        ++m_count;
        return *this;
    }
    SettingsWriter& color(const QByteArray& name)
    {
        header(2, name);
        // The colour's body is eight 0x7f bytes, the size of four 16-bit channels.
        m_records.append(QByteArray(8, '\x7f'));
        ++m_count;
        return *this;
    }

    // `claimedCount`: what the data says it holds, the records written if none.
    QByteArray data(std::optional<uint32_t> claimedCount = std::nullopt) const
    {
        QByteArray data;
        data.append(char(m_order == QSysInfo::BigEndian ? 1 : 0));
        data.append(3, '\0');
        data.append(encoded(7)); // the serial
        // A test can make the header disagree with the records: after two records, data(5) still
        // claims 5.
        data.append(encoded(claimedCount.value_or(m_count)));
        return data + m_records;
    }

private:
    QByteArray encoded(uint32_t value, int size = 4) const
    {
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i) {
            // For example, 0x01020304 comes out as 01 02 03 04 big-endian and 04 03 02 01
            // little-endian.
            const int shift = 8 * (m_order == QSysInfo::BigEndian ? size - 1 - i : i);
            bytes[i] = char((value >> shift) & 0xff);
        }
        return bytes;
    }
    void number(uint32_t value) { m_records.append(encoded(value)); }
    void padded(const QByteArray& bytes)
    {
        m_records.append(bytes);
        // Pads to a multiple of four: a 17-byte name gets 3 zero bytes, and a 16-byte name gets (4
        // - 0) % 4 = 0.
        m_records.append(QByteArray((4 - bytes.size() % 4) % 4, '\0'));
    }
    void header(char type, const QByteArray& name)
    {
        m_records.append(type);
        m_records.append('\0');
        m_records.append(encoded(uint32_t(name.size()), 2));
        padded(name);
        number(3); // the serial of the setting's last change
    }

    QSysInfo::Endian m_order;
    uint32_t m_count = 0;
    QByteArray m_records;
};
