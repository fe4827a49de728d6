// The special AVI page and its question, owned by the window.
#include "panel/pages/OptAVIGenPage.h"
#include "panel/pages/OptGeneralPage.h"
#include "panel/unOrvane_AskForSpecAVI.h"
#include "panel/unOrvane_Main.h"
#include "panel/unOrvane_Main_Play.h"

namespace orvane {

void TfmProp::BuildAVIGen()
{
    fmAskForSpecAVI = new TfmAskForSpecAVI(this);
    FAVIGen = std::make_unique<TAVIGenPage>(*tsOptAVIGen, FLoop, FMessages->Window());
    tsOptAVIGen->Bind(
        *FAVIGen, tsOptGeneral->edDefSpAviName,
        [this](uint8_t Kind, const QString &Text) { SetStatus(Kind, Text); }, fmAskForSpecAVI);
    connect(FMessages.get(), &TMessageSignals::AviGenProgress, this,
            [this](qint32 Position) { FAVIGen->WMAVIGenProgress(Position); });
    connect(FMessages.get(), &TMessageSignals::AviGenDone, this,
            [this](bool Generated) { FAVIGen->WMAVIGenDone(Generated); });
    // A DV file chosen for play without its special AVI gets the offer to make one.
    TPlayControl &play = FPlayUI->Play();
    play.HasSpecialAVI = &TAVIGenPage::HasSpecialAVI;
    play.OfferSpecialAVI = [this](const std::string &DVFile) { AskMakeSpecialAVI(DVFile); };
}

void TfmProp::AskMakeSpecialAVI(const std::string &DVFile)
{
    FAVIGen->AskMakeSpecialAVI(DVFile);
}

} // namespace orvane
