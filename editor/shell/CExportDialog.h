#pragma once
// The progress window of a browser export ("書出し中"): it starts the export on a worker thread
// and shows the export progress (0 to 100), polled every 10 ms. It closes itself with OK when
// the progress reaches 100 and the export has returned its report. Cancel closes it at once; the export then finishes on its own.
#include <QDialog>
#include <QProgressBar>
#include <QTimer>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "export/WebPackage.h"

namespace editor {

// Everything one export reads, copied when the export starts, so that the worker never reads
// what the editor changes after a cancelled progress window.
struct WebExportInput {
  exporter::WebExportJob job;
  std::shared_ptr<const scene::DOrezErodoz3O> scene;
  scene::RowList rows;
  std::vector<scene::CWavData> sounds;
};

// A copy of the scene's models, materials and story settings, and of the rows and sound list,
// without the graphics objects (draw groups, texture views, pixels).
WebExportInput SnapshotForExport(const exporter::WebExportJob& job, const scene::DOrezErodoz3O& scene,
                                 const scene::RowList& rows,
                                 const std::vector<scene::CWavData>& sounds);

class CExportDialog : public QDialog {
 public:
  // kind names the export: exactly "Nivolux3D" or "Kestrum3D"; any other kind exports nothing
  // and the window stays until it is cancelled.
  CExportDialog(QWidget* parent, WebExportInput input, std::string kind);
  ~CExportDialog() override;

  int exec() override;
  // What the export could not do, once it has finished; none before that or after a cancel.
  std::optional<exporter::WebExportReport> Report() const;
  // Cancel: the timer stops and the window closes; the export goes on.
  void reject() override;

 private:
  void Tick();

  WebExportInput m_input;
  std::string m_kind;
  QProgressBar* m_progressBar;
  QTimer m_timer;
  // The progress of this window's export, shared with its worker.
  std::shared_ptr<std::atomic<float>> m_progress;
  // The export's report, written by its worker before it sets finished.
  struct Outcome {
    exporter::WebExportReport report;
    std::atomic<bool> finished{false};
  };
  std::shared_ptr<Outcome> m_outcome;
  bool m_accepted = false;
};

}  // namespace editor
