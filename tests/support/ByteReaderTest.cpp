#include <array>
#include <gtest/gtest.h>

#include "core/support/ByteReader.h"

namespace {

constexpr std::array<u8, 12> Record{0x34, 0x12, 0x78, 0x56, 0xAB, 0x00, 'h', 0x00, 'i', 0x00, 0x00, 0x00};

TEST(ByteReader, ReadsLittleAndBigEndianNumbersInTurn)
{
    ByteReader in(Record);
    EXPECT_EQ(in.Read<u16>(), 0x1234);
    EXPECT_EQ(in.ReadBigEndian<u16>(), 0x7856);
    EXPECT_EQ(in.Position(), 4u);
    EXPECT_EQ(in.Remaining(), 8u);
}

TEST(ByteReader, AFailedReadLeavesThePositionWhereItWas)
{
    ByteReader in(Bytes(Record).first(5));
    ASSERT_EQ(in.Read<u32>(), 0x56781234u);
    EXPECT_EQ(StatusOf(in.Read<u16>()), EFI_COMPROMISED_DATA);
    EXPECT_EQ(StatusOf(in.Take(2)), EFI_COMPROMISED_DATA);
    EXPECT_EQ(in.Position(), 4u);
    EXPECT_EQ(in.Read<u8>(), 0xAB);
    EXPECT_TRUE(in.AtEnd());
}

TEST(ByteReader, ReadsATextUpToItsTerminatorAndNeedsOne)
{
    ByteReader in(Record);
    ASSERT_EQ(in.Skip(6), EFI_SUCCESS);
    EXPECT_EQ(in.ReadString(), u"hi");
    EXPECT_EQ(in.Position(), 12u);

    ByteReader unterminated(Bytes(Record).first(10));
    ASSERT_EQ(unterminated.Skip(6), EFI_SUCCESS);
    EXPECT_EQ(StatusOf(unterminated.ReadString()), EFI_COMPROMISED_DATA);
    EXPECT_EQ(unterminated.Position(), 6u);
}

TEST(ByteReader, AnOddByteBeforeTheEndIsNoTerminator)
{
    constexpr std::array<u8, 3> odd{'a', 0x00, 0x00};
    ByteReader in(odd);
    EXPECT_EQ(StatusOf(in.ReadString()), EFI_COMPROMISED_DATA);
    ByteReader shifted(Bytes(odd).subspan(1));
    EXPECT_EQ(shifted.ReadString(), u"");
    EXPECT_EQ(StatusOf(ByteReader(Bytes(odd).first(1)).ReadString()), EFI_COMPROMISED_DATA);
}

TEST(ByteReader, SeekAndSliceStayWithinTheData)
{
    ByteReader in(Record);
    EXPECT_EQ(in.Seek(12), EFI_SUCCESS);
    EXPECT_EQ(in.Seek(13), EFI_COMPROMISED_DATA);
    EXPECT_EQ(in.Position(), 12u);

    EXPECT_EQ(Slice(Record, 10, 2)->size(), 2u);
    EXPECT_EQ(Slice(Record, 12, 0)->size(), 0u);
    EXPECT_EQ(StatusOf(Slice(Record, 11, 2)), EFI_COMPROMISED_DATA);
    EXPECT_EQ(StatusOf(Slice(Record, ~usize(0), 2)), EFI_COMPROMISED_DATA);
    EXPECT_EQ(ReadAt<u16>(Record, 2), 0x5678);
}

TEST(Bytes, CompareTakesEachByteAsSignedOverTheCommonLength)
{
    constexpr std::array<u8, 2> low{0x01, 0x02};
    constexpr std::array<u8, 3> high{0x01, 0x80, 0x00};
    EXPECT_GT(CompareBytes(low, high), 0);  // 0x80 is negative.
    EXPECT_EQ(CompareBytes(std::array<u8, 1>{0x80}, std::array<u8, 1>{0x7F}), -255);
    EXPECT_EQ(CompareBytes(Bytes(high).first(1), low), 0);
    EXPECT_EQ(SumBytes(high), 0x81);
}

}  // namespace
