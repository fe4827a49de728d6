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
    FAVIGen = std::make_unique<TAVIGenPage>(*tsOptAVIGen, FLoop, FEvents->Window());
    tsOptAVIGen->Bind(
        *FAVIGen, tsOptGeneral->edDefSpAviName,
        [this](TStatusKind Kind, const QString &Text) { SetStatus(Kind, Text); }, fmAskForSpecAVI);
    FEvents->On<TAVIGenProgress>(
        [this](const TAVIGenProgress &e) { FAVIGen->WMAVIGenProgress(e.Progress); });
    FEvents->On<TAVIGenDone>([this](const TAVIGenDone &e) { FAVIGen->WMAVIGenDone(e.Generated); });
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
