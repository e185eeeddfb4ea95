// What the words do to the machine: controller registers, the BIOS data
// area, the charge timer and the BIOS services.
#include "tests/spark/fixture.h"

#include "spark/hw_access.h"

#include <memory>

namespace spark_test {
namespace {

class HardwareTest : public SparkTest {
  protected:
    void ExpectConfirmed(const std::vector<std::string>& words) {
        const RunResult r = Run(words);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
    }
    uint32_t ChargeTimer() { return img_->charge_timer; }
    // Nobody holds the machine lock: interrupts are enabled again.
    bool Unlocked() {
        if (pthread_mutex_trylock(&img_->lock) != 0) return false;
        pthread_mutex_unlock(&img_->lock);
        return true;
    }
};

TEST_F(HardwareTest, KeyModeWordsChangeOnlyTheirOwnBit) {
    struct Case {
        const char* word;
        uint8_t before, after;
    };
    const Case cases[] = {
        {"RF", 1, 3}, {"RF", 0, 2}, {"RF", 2, 2}, {"RF", 5, 5}, {"RO", 0, 0},
        {"RO", 2, 0}, {"RO", 3, 1}, {"RO", 4, 4}, {"KO", 3, 2}, {"KO", 1, 0},
        {"KO", 0, 0}, {"KF", 0, 1}, {"KF", 2, 3}, {"KF", 3, 3}, {"KF", 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " on " + std::to_string(c.before));
        Bda(hw::bda::kKeyMode) = c.before;
        ExpectConfirmed({c.word});
        EXPECT_EQ(Bda(hw::bda::kKeyMode), c.after);
    }
}

TEST_F(HardwareTest, TimeOutWordsWriteBothWordsInTicks) {
    struct Case {
        const char* word;
        uint16_t ticks;
    };
    const Case cases[] = {
        {"M60", 65455}, {"M1", 1091},     {"m5", 5455}, {"S1", 19}, {"S60", 1091},
        {"S300", 5455}, {"s3600", 65455}, {"MF", 0},    {"SF", 0},  {"S007", 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        SetBdaWord(hw::bda::kTimeOut1, 1234);
        SetBdaWord(hw::bda::kTimeOut2, 4321);
        ExpectConfirmed({c.word});
        EXPECT_EQ(BdaWord(hw::bda::kTimeOut1), c.ticks);
        EXPECT_EQ(BdaWord(hw::bda::kTimeOut2), c.ticks);
    }
}

TEST_F(HardwareTest, RejectedTimeOutLeavesBothWords) {
    SetBdaWord(hw::bda::kTimeOut1, 1234);
    SetBdaWord(hw::bda::kTimeOut2, 4321);
    EXPECT_EQ(Run({"M61", "S3601", "S10000", "M100"}, 4).status, 250);
    EXPECT_EQ(BdaWord(hw::bda::kTimeOut1), 1234);
    EXPECT_EQ(BdaWord(hw::bda::kTimeOut2), 4321);
}

TEST_F(HardwareTest, FastChargeClearsTheTimerOnlyWhenSwitchingOn) {
    Reg(hw::reg::kCharge) = 0x40;
    Reg(hw::reg::kTimerGuard) = 0x5A;
    img_->ctl_index = 0x33;
    img_->charge_timer = 123456;
    ExpectConfirmed({"CF"});
    EXPECT_EQ(Reg(hw::reg::kCharge), 0x41);
    EXPECT_EQ(ChargeTimer(), 0u);
    EXPECT_EQ(Reg(hw::reg::kTimerGuard), 0x5A) << "register 87h gets its contents back";
    EXPECT_EQ(img_->ctl_index, 0x33) << "the selection is put back";
    EXPECT_TRUE(Unlocked());

    img_->charge_timer = 777;
    ExpectConfirmed({"cf"});
    EXPECT_EQ(Reg(hw::reg::kCharge), 0x41);
    EXPECT_EQ(ChargeTimer(), 777u) << "fast charging was on already";
}

TEST_F(HardwareTest, SlowChargeClearsOnlyTheFastBit) {
    Reg(hw::reg::kCharge) = 0x40;
    img_->charge_timer = 99;
    const auto before = std::make_unique<machine::Image>(*img_);
    ExpectConfirmed({"CS"});
    EXPECT_TRUE(SameSettings(*before));

    Reg(hw::reg::kCharge) = 0xC3;
    ExpectConfirmed({"cs"});
    EXPECT_EQ(Reg(hw::reg::kCharge), 0xC2);
    EXPECT_EQ(ChargeTimer(), 99u);
}

TEST_F(HardwareTest, SerialPortOffKeepsTheConnectionChoice) {
    ExpectConfirmed({"PI"});
    EXPECT_EQ(Reg(hw::reg::kSerial) & 0x21, 0x01);
    ExpectConfirmed({"PF"});
    EXPECT_EQ(Reg(hw::reg::kSerial) & 0x21, 0x00);
    EXPECT_EQ(img_->serial_ir, 1);
    ExpectConfirmed({"PW"});
    EXPECT_EQ(Reg(hw::reg::kSerial) & 0x21, 0x20);
    ExpectConfirmed({"PF"});
    EXPECT_EQ(img_->serial_ir, 0);
}

TEST_F(HardwareTest, ServiceWordsReachTheMachine) {
    ExpectConfirmed({"BN", "CE", "VH", "LF"});
    EXPECT_EQ(Bda(hw::bda::kPower) & 0x88, 0x88);
    EXPECT_EQ(Reg(hw::reg::kVolume) >> 6, 3);
    EXPECT_EQ(Bda(hw::bda::kLightSleep), 1);
    ExpectConfirmed({"ba", "cd", "vl", "lo"});
    EXPECT_EQ(Bda(hw::bda::kPower) & 0x88, 0x00);
    EXPECT_EQ(Reg(hw::reg::kVolume) >> 6, 1);
    EXPECT_EQ(Bda(hw::bda::kLightSleep), 0);
    ExpectConfirmed({"VF"});
    EXPECT_EQ(Reg(hw::reg::kVolume) >> 6, 0);
    ExpectConfirmed({"VM"});
    EXPECT_EQ(Reg(hw::reg::kVolume) >> 6, 2);
}

TEST_F(HardwareTest, RegisterAccessPutsTheSelectionBack) {
    img_->ctl_index = 0x42;
    Reg(0x70) = 0x11;
    EXPECT_EQ(spark::ReadHwReg(0x70), 0x11);
    EXPECT_EQ(img_->ctl_index, 0x42);
    spark::WriteHwReg(0x71, 0x22);
    EXPECT_EQ(Reg(0x71), 0x22);
    EXPECT_EQ(Reg(0x42), 0x00);
    EXPECT_EQ(img_->ctl_index, 0x42);
}

TEST_F(HardwareTest, Reg87BracketHoldsTheLockAndRestoresTheRegister) {
    img_->ctl_index = 0x05;
    Reg(hw::reg::kTimerGuard) = 0x3C;
    const uint16_t saved = spark::Reg87Begin();
    EXPECT_EQ(saved, 0x3C05);
    EXPECT_EQ(Reg(hw::reg::kTimerGuard), 0xA0);
    EXPECT_FALSE(Unlocked());
    spark::Reg87End(saved);
    EXPECT_TRUE(Unlocked());
    EXPECT_EQ(Reg(hw::reg::kTimerGuard), 0x3C);
    EXPECT_EQ(img_->ctl_index, 0x05);
}

TEST_F(HardwareTest, OnlyA100Or200LxIsAPalmtop) {
    const std::pair<machine::Model, int> cases[] = {
        {machine::Model::Hp200, 200},
        {machine::Model::Hp100, 100},
        {machine::Model::Hp95, 0},
        {machine::Model::None, 0},
    };
    for (const auto& [model, answer] : cases) {
        SCOPED_TRACE(static_cast<int>(model));
        Boot(model);
        EXPECT_EQ(spark::CheckPalmtop(), answer);
    }
}

// Not a palmtop: one message, status 255, and the machine untouched.
TEST_F(HardwareTest, OtherMachinesAreRefusedUntouched) {
    for (machine::Model model : {machine::Model::Hp95, machine::Model::None}) {
        SCOPED_TRACE(static_cast<int>(model));
        Boot(model);
        img_->ctl_regs[hw::reg::kCharge] = 0;
        const auto before = std::make_unique<machine::Image>(*img_);
        const RunResult r = Run({"PF", "BN", "CF", "M1", "RF", "W4", "D", "X"});
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "\n \n Not a HP Palmtop   Sorry. \n \n");
        EXPECT_EQ(r.key_waits, 0);
        EXPECT_TRUE(SameSettings(*before));
    }
}

} // namespace
} // namespace spark_test
