/*
 * Finds which benchmarks a folder holds when it has gt/ and trackers/ side by side. MOTChallenge
 * yields one layout per seqmap whose two sequence folders exist, KITTI one per seqmap file beside
 * label_02/, and BDD100K one layout when gt/ holds JSON files. Each layout starts from the
 * dataset's defaults, with the gt and trackers folders filled in. With nothing found, why names
 * the first shortfall recorded or the generic absence of any known layout.
 */
#include "app/benchmark_folder.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Wraps the path in double quotes, with native separators, for messages.
QString Quoted(const QString& path)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
}

} // namespace

bool FindBenchmarks(const QString& folder, std::vector<orvoBenchmarkLayout>* layouts, QString* why)
{
    // Cleared first, so a false return leaves layouts empty.
    layouts->clear();
    const QDir root(folder);
    const QString gt = root.filePath(QStringLiteral("gt"));
    const QString trackers = root.filePath(QStringLiteral("trackers"));
    const QString not_one = Quoted(folder) + QStringLiteral(" is not a benchmark folder: ");
    // Names gt/ when gt/ is missing, including when both are, and trackers/ otherwise.
    if (!QFileInfo(gt).isDir() || !QFileInfo(trackers).isDir()) {
        *why = not_one +
            QStringLiteral("it has no %1 folder (a benchmark folder holds gt/ and trackers/, as "
                           "the batch command reads them)")
                .arg(QFileInfo(gt).isDir() ? QStringLiteral("trackers/") : QStringLiteral("gt/"));
        return false;
    }
    // Set only once, so the message names the first problem met.
    QString lacking; // what the first benchmark that was begun lacks
    // Only builds a layout from the defaults; the caller sets its other fields and pushes it.
    auto add = [&](orvoDataset dataset, const QString& gt_folder, const QString& trackers_folder) {
        orvoBenchmarkLayout layout = orvoBenchmarkLayout::defaults(dataset);
        layout.gt_folder = gt_folder.toStdString();
        layout.trackers_folder = trackers_folder.toStdString();
        return layout;
    };

    // MOTChallenge: a sequence list per benchmark and split.
    const QDir mot_gt(QDir(gt).filePath(QStringLiteral("mot_challenge")));
    const QDir mot_trackers(QDir(trackers).filePath(QStringLiteral("mot_challenge")));
    const QStringList seqmaps = QDir(mot_gt.filePath(QStringLiteral("seqmaps")))
                                    .entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    // For "MOT17-train.txt" the name is "MOT17-train", giving benchmark "MOT17" and split "train".
    // The split starts after the last dash, so "A-B-test" gives "A-B" and "test". Names with no
    // dash, or with a dash first or last, are skipped.
    for (const QString& seqmap : seqmaps) {
        const QString name = QFileInfo(seqmap).completeBaseName();
        const qsizetype dash = name.lastIndexOf(QLatin1Char('-'));
        if (dash <= 0 || dash == name.size() - 1) continue;
        for (const QString& needed : {mot_gt.filePath(name), mot_trackers.filePath(name)}) {
            if (!QFileInfo(needed).isDir() && lacking.isEmpty())
                lacking =
                    QStringLiteral("its sequence list %1 has no folder %2")
                        .arg(Quoted(mot_gt.filePath(QStringLiteral("seqmaps/") + seqmap)), Quoted(needed));
        }
        // Both sequence folders must exist; otherwise the seqmap is skipped, and only the first
        // such gap is kept in lacking.
        if (!QFileInfo(mot_gt.filePath(name)).isDir() || !QFileInfo(mot_trackers.filePath(name)).isDir())
            continue;
        orvoBenchmarkLayout layout = add(orvoDataset::mot, mot_gt.path(), mot_trackers.path());
        layout.benchmark = name.left(dash).toStdString();
        layout.split = name.mid(dash + 1).toStdString();
        layouts->push_back(layout);
    }

    // KITTI: the labels and a sequence list per split.
    if (QFileInfo(QDir(gt).filePath(QStringLiteral("label_02"))).isDir()) {
        // A file "evaluate_tracking.seqmap.training" gives split "training"; a file named exactly
        // the prefix gives an empty split and is skipped.
        const QString prefix = QStringLiteral("evaluate_tracking.seqmap.");
        const QStringList lists = QDir(gt).entryList({prefix + QLatin1Char('*')}, QDir::Files, QDir::Name);
        for (const QString& list : lists) {
            orvoBenchmarkLayout layout = add(orvoDataset::kitti, gt, trackers);
            layout.split = list.mid(prefix.size()).toStdString();
            if (!layout.split.empty()) layouts->push_back(layout);
        }
        // Recorded only when there is no list at all.
        if (lists.isEmpty() && lacking.isEmpty())
            lacking = QStringLiteral("%1 has no sequence list %2")
                          .arg(Quoted(QDir(gt).filePath(QStringLiteral("label_02"))),
                              Quoted(QDir(gt).filePath(prefix + QStringLiteral("SPLIT"))));
    }

    // BDD100K: every JSON file of gt/ a video.
    if (!QDir(gt).entryList({QStringLiteral("*.json")}, QDir::Files).isEmpty())
        layouts->push_back(add(orvoDataset::bdd100k, gt, trackers));

    // Any layout found makes the call succeed, even if lacking was set.
    if (!layouts->empty()) return true;
    *why = not_one +
        (lacking.isEmpty()
                ? QStringLiteral("its gt/ folder holds no mot_challenge/seqmaps/BENCHMARK-SPLIT.txt "
                                 "(MOTChallenge), label_02/ (KITTI) or .json files (BDD100K)")
                : lacking);
    return false;
}
